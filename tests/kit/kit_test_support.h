/*
 * Shared helpers of the kit tests: catching the ProfileError sentence a call throws, parsing
 * JSON literals written in the tests, and a temporary folder removed with everything in it.
 */
#pragma once

#include "kit/json_coding.h"
#include "kit/profile_error.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

namespace kit_test {

// The sentence of the ProfileError that `f` throws, or "(no error)" when it returns normally.
inline std::string profileErrorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const kit::ProfileError &e) {
        return e.message();
    }
    return "(no error)";
}

inline kit::Json json(const char *text)
{
    return kit::Json::parse(text);
}

// A fresh folder under the system's temporary folder, removed with its contents at the end.
class TemporaryFolder {
public:
    TemporaryFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kit-test-XXXXXX").string();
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

inline std::string readFile(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeFile(const std::filesystem::path &path, const std::string &bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

} // namespace kit_test
