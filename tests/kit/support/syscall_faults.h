/*
 * Faults injected into the system calls of the code under test. This test program defines its
 * own write() and renameat2(), which pass every call on to the C library's except the next one
 * armed here: that one returns the armed result without doing anything.
 */
#pragma once

#include <filesystem>

namespace kit_test {

// The next write() to a file inside `folder` returns 0: no progress and no error.
void stallNextWriteIn(const std::filesystem::path &folder);
// The next renameat2() fails with `error`.
void failNextRenameat2(int error);

} // namespace kit_test
