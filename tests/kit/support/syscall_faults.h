/*
 * Faults injected into the system calls of the code under test. This test program defines its
 * own write() and renameat2(), which pass every call on to the C library's except the next one
 * armed here: that one returns the armed result without doing anything, or first does what
 * another process might have done just then.
 */
#pragma once

#include <filesystem>
#include <functional>

namespace kit_test {

// The next write() to a file inside `folder` returns 0: no progress and no error.
void stallNextWriteIn(const std::filesystem::path &folder);
// The next renameat2() fails with `error`.
void failNextRenameat2(int error);
// The next renameat2() runs `meanwhile` first, then goes on as armed (or to the C library's).
void beforeNextRenameat2(std::function<void()> meanwhile);

} // namespace kit_test
