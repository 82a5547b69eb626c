/*
 * What the transfer tests make on the real file system: files and folders with a given mode.
 */
#pragma once

#include "../../kit/kit_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace transfer_test {

using kit_test::modeOf;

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
