/*
 * Core-file limits as a process's /proc/PID/limits shows them, and a raise of this process's own
 * limit, so that a program the test starts inherits cores allowed (as a user's shell may have
 * them) and must lower the limit itself. Shared by the guardian and app tests.
 */
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <fstream>
#include <sstream>
#include <string>

namespace test_support {

// The soft and hard limit of the "Max core file size" line, as written there ("0 unlimited").
inline std::string coreFileLimits(pid_t pid)
{
    std::ifstream limits("/proc/" + std::to_string(pid) + "/limits");
    const std::string title = "Max core file size";
    for (std::string line; std::getline(limits, line);) {
        if (line.rfind(title, 0) != 0)
            continue;
        std::istringstream fields(line.substr(title.size()));
        std::string soft, hard;
        fields >> soft >> hard;
        return soft + " " + hard;
    }
    return "";
}

// Allows core files of any size (raising the hard limit needs root, as the tests run in CI); true
// when that holds now. Safe between fork and exec.
inline bool allowCoreFiles()
{
    struct rlimit unlimited = {RLIM_INFINITY, RLIM_INFINITY};
    return setrlimit(RLIMIT_CORE, &unlimited) == 0;
}

} // namespace test_support
