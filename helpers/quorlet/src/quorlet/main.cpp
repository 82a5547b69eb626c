/*
 * quorlet, the key generator: reads its command line, then standard input when the command line
 * names it, runs the one action and writes its text to standard output. Exit status 0 exactly on
 * success; 1 when the action fails, 2 for a command line it does not take. Standard error gets
 * one line saying why, which nobody relies on.
 */
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "helper/helper_exit.h"
#include "quorlet/command_line.h"
#include "quorlet/key_source.h"
#include "quorlet/operations.h"
#include "quorlet/standard_input.h"

namespace {

bool writeAll(int fd, std::string_view text)
{
    while (!text.empty()) {
        ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        text.remove_prefix(size_t(n));
    }
    return true;
}

int fail(int status, const std::string &why)
{
    std::string line = "quorlet: " + why + "\n";
    writeAll(STDERR_FILENO, line);
    return status;
}

} // namespace

int main(int argc, char **argv)
{
    // It holds passphrases and decrypted keys. Its failures go to standard error with a status,
    // not to a terminal, so it does not run inside runHelperMain.
    helper::keepMemoryPrivate();
    // A closed standard output is a failed run, not a signal.
    std::signal(SIGPIPE, SIG_IGN);
    quorlet::Request request;
    try {
        request = quorlet::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const quorlet::UsageError &e) {
        return fail(2, e.what());
    }
    try {
        std::optional<quorlet::StandardInput> input;
        if (request.readsStandardInput())
            input = quorlet::StandardInput::read(STDIN_FILENO);
        std::string output = quorlet::runRequest(request, input ? &*input : nullptr);
        if (!writeAll(STDOUT_FILENO, output))
            return fail(1, "cannot write standard output");
        return 0;
    } catch (const std::exception &e) {
        return fail(1, e.what());
    }
}
