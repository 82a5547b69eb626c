/*
 * Test harness for children on pseudo-terminals: argument vectors, reading a child's terminal
 * output until it exits, and a fixture that fails a test which leaves a descriptor open or a
 * child process behind (both read from /proc).
 */
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

/* A NULL-terminated char *[] over owned strings, as execve wants. */
class StringVector {
public:
    StringVector(std::initializer_list<std::string> items);
    char *const *get() { return pointers_.data(); }

private:
    std::vector<std::string> items_;
    std::vector<char *> pointers_;
};

struct ChildResult {
    std::string output;
    int status = -2;
};

/* Reads the master until the child has exited and nothing is left, then returns what it wrote
 * and its polled status. Kills the child and fails the test after ten seconds. */
ChildResult collectUntilExit(int master, int pid);
/* Reads the master until its output contains `marker` (or ten seconds pass). */
std::string readUntil(int master, const std::string &marker);

std::set<int> openDescriptors();
std::set<int> childPids();

class ChildProcessTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

private:
    std::set<int> fds_before_;
};
