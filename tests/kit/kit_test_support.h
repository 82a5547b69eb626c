/*
 * Shared helpers of the kit tests: catching the ProfileError sentence a call throws, parsing
 * JSON literals written in the tests, a temporary folder removed with everything in it, the
 * current folder changed for one scope, text
 * encoded by python3's codecs, the names in a folder, an item's mode, a text's lines, a file-size
 * limit that makes the next large write fail, and the helper storage root that the engine's
 * storage code reads.
 */
#pragma once

#include "../shared/file_size_limit.h"

#include "kit/base/json_coding.h"
#include "kit/base/profile_error.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace kit_test {

inline constexpr char noError[] = "(no error)";

// The sentence of the ProfileError that `f` throws, or noError when it returns normally.
inline std::string profileErrorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const kit::ProfileError &e) {
        return e.message();
    }
    return noError;
}

inline kit::Json json(const char *text) { return kit::Json::parse(text); }

// A fresh folder under the system's temporary folder (or named by `prefix` and a random
// suffix), removed with its contents at the end.
class TemporaryFolder {
public:
    TemporaryFolder() : TemporaryFolder((std::filesystem::temp_directory_path() / "kit-test-").string()) {}
    explicit TemporaryFolder(const std::string &prefix)
    {
        std::string pattern = prefix + "XXXXXX";
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    TemporaryFolder(const TemporaryFolder &) = delete;
    TemporaryFolder &operator=(const TemporaryFolder &) = delete;
    ~TemporaryFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

    const std::filesystem::path &path() const { return path_; }
    std::filesystem::path operator/(const std::string &name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// The process's current folder is `folder` until the end of the scope, then the one before.
class CurrentFolder {
public:
    explicit CurrentFolder(const std::filesystem::path &folder) : previous_(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder);
    }
    CurrentFolder(const CurrentFolder &) = delete;
    CurrentFolder &operator=(const CurrentFolder &) = delete;
    ~CurrentFolder()
    {
        std::error_code ignored;
        std::filesystem::current_path(previous_, ignored);
    }

private:
    std::filesystem::path previous_;
};

inline std::string readFile(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeFile(const std::filesystem::path &path, const std::string &bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// An item's permission bits, without following a link.
inline mode_t modeOf(const std::filesystem::path &path)
{
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// A text's lines, the last one without its line feed too.
inline std::vector<std::string> lines(const std::string &text)
{
    std::vector<std::string> found;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        found.push_back(line);
    return found;
}

// The names in a folder, sorted, so a left-over temporary file shows.
inline std::vector<std::string> namesIn(const std::filesystem::path &folder)
{
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

using test_support::FileSizeLimit;

// While it lives, the engine's helper storage code (storage/) uses `root` with the default item
// paths, as the helpers do when the application starts them.
class StorageRoot {
public:
    explicit StorageRoot(const std::filesystem::path &root)
    {
        ::setenv("ZIVADURO", root.c_str(), 1);
        for (const char *name : {"MORVASSHHOSTKEYS", "MORVASSHHOSTCAS", "MORVASESSIONS", "MORVARANDOMSEED"})
            ::unsetenv(name);
    }
    StorageRoot(const StorageRoot &) = delete;
    StorageRoot &operator=(const StorageRoot &) = delete;
    ~StorageRoot() { ::unsetenv("ZIVADURO"); }
};

} // namespace kit_test
