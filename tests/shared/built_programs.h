/*
 * Where the tests find the build's programs, and copies of them that another account can run.
 * KESTRUNE_BUILD_DIR, when set, names the build tree in place of the one compiled in: the
 * closed-checkout check names this build seen through a folder that only root may enter.
 */
#pragma once

#include "temp_dir.h"
#include "test_paths.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace test_support {

// A path under this build's tree (binaryDir()) as the tree named at run time holds it.
inline std::string builtPath(const std::string &compiled)
{
    const std::string tree = test_support::binaryDir();
    const char *named = std::getenv("KESTRUNE_BUILD_DIR");
    if (named == nullptr || *named == '\0' || !compiled.starts_with(tree + "/"))
        return compiled;
    return named + compiled.substr(tree.size());
}

// A program copied into a fresh folder under /tmp that every account may enter and run, for a
// child that becomes another user: the build tree may lie under a folder closed to that user (a
// checkout in a home folder of mode 0700, or in one mktemp -d made). Removed with the object.
class ReachableCopy {
public:
    explicit ReachableCopy(const std::string &program)
        : path_(folder_.file(std::filesystem::path(program).filename()))
    {
        namespace fs = std::filesystem;
        fs::permissions(folder_.path(), fs::perms(0755));
        fs::copy_file(program, path_);
        fs::permissions(path_, fs::perms(0755));
    }
    ReachableCopy(const ReachableCopy &) = delete;
    ReachableCopy &operator=(const ReachableCopy &) = delete;
    const std::string &path() const { return path_; }

private:
    TempDir folder_;
    std::string path_;
};

} // namespace test_support
