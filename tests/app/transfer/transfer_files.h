/*
 * What the transfer tests make and read on the real file system: files and folders with a given
 * mode, and an item's mode without following a link.
 */
#pragma once

#include "../../kit/kit_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace transfer_test {

inline mode_t modeOf(const std::filesystem::path &path)
{
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

inline void makeFile(const std::filesystem::path &path, const std::string &content, mode_t mode = 0600)
{
    kit_test::writeFile(path, content);
    ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
}

inline void makeFolder(const std::filesystem::path &path, mode_t mode = 0700)
{
    std::filesystem::create_directories(path);
    ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
}

} // namespace transfer_test
