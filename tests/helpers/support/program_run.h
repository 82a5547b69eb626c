/*
 * Test support: one run of a program with an argument list (no shell), bytes on a pipe to its
 * standard input, standard error to /dev/null and standard output kept, as the key tool runs the
 * key generator.
 */
#pragma once

#include <string>
#include <vector>

namespace sshtest {

struct ProgramRun {
    int status = -1; // the exit status, or 128 + the signal that ended it
    std::string output;
};

// Writes all of input, closes the pipe, reads the output to its end and waits.
ProgramRun runProgram(const std::string &path, const std::vector<std::string> &arguments,
                      const std::string &input);

// Standard input stays open and unwritten until the program has ended; gives up (status -1) when
// it has not ended within timeout_ms.
ProgramRun runProgramWithIdleInput(const std::string &path, const std::vector<std::string> &arguments,
                                   int timeout_ms);

} // namespace sshtest
