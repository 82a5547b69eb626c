/*
 * Runs a shell command line for a test and returns its exit status, its output discarded unless
 * asked for, or its standard output alone. Shared by the helper, guardian and engine tests.
 */
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace test_support {

// Runs a command through /bin/sh and returns its exit status (output discarded unless asked).
inline int run(const std::string &command, std::string *output = nullptr)
{
    FILE *p = popen((command + (output ? " 2>&1" : " >/dev/null 2>&1")).c_str(), "r");
    if (!p)
        return -1;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        if (output)
            output->append(buf, n);
    int status = pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The standard output of a command run through /bin/sh, its standard error discarded.
inline std::string outputOf(const std::string &command)
{
    std::string output;
    run("(" + command + " 2>/dev/null)", &output);
    return output;
}

// Whether a program of that name is on the PATH.
inline bool installed(const std::string &program) { return run("command -v " + program) == 0; }

} // namespace test_support
