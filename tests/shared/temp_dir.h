/*
 * A temporary folder under the system's temporary folder ($TMPDIR, else /tmp) that goes away
 * with everything in it, and whole-file reads and writes. Shared by the helper and guardian tests.
 */
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "run_command.h"

namespace test_support {

class TempDir {
public:
    TempDir()
    {
        std::string name = pattern();
        path_ = mkdtemp(name.data());
    }
    // What mkdtemp fills in: every folder's path is as long as this.
    static std::string pattern()
    {
        return (std::filesystem::temp_directory_path() / "kestrune-test-XXXXXX").string();
    }
    ~TempDir() { run("rm -rf '" + path_ + "'"); }
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    const std::string &path() const { return path_; }
    std::string file(const std::string &name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

inline std::string readFile(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline void writeFile(const std::string &path, const std::string &text) { std::ofstream(path) << text; }

} // namespace test_support
