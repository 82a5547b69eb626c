/*
 * Test support for lurne, the SFTP console: a path as one word of a console line, and a copy
 * typed on the console and seen under way. Used with HelperProcess (trelk_harness.h).
 */
#pragma once

#include "local_files.h"
#include "trelk_harness.h"

#include <filesystem>
#include <string>

namespace trelktest {

// The path in double quotes, each `"` and `\` escaped.
inline std::string consoleWord(const std::filesystem::path &path)
{
    std::string word = "\"";
    for (char c : path.string()) {
        if (c == '"' || c == '\\')
            word += '\\';
        word += c;
    }
    return word + "\"";
}

// Types `command` for a copy of `source` to `target` and waits until 1 MiB is at the target;
// false when it never is, or the console ends first.
inline bool copyUnderWay(HelperProcess &console, const std::string &command,
                         const std::filesystem::path &source, const std::filesystem::path &target)
{
    console.type(command + " " + consoleWord(source) + " " + consoleWord(target) + "\r");
    return console.waitUntil(
               [&] { return sshtest::fileSize(target).value_or(0) >= (1u << 20) || console.exited(); },
               30000) &&
           !console.exited();
}

} // namespace trelktest
