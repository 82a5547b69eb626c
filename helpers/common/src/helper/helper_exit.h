/*
 * How a helper program ends from deep inside its work: FatalError carries the sentence printed
 * after "FATAL ERROR: " (exit status 1); HelperExit carries a plain exit status, thrown when the
 * event loop was stopped (SIGHUP) while a step waited. The program's main catches both.
 */
#pragma once

#include <functional>
#include <stdexcept>
#include <string>

namespace helper {

class FatalError : public std::runtime_error {
public:
    explicit FatalError(const std::string &sentence) : std::runtime_error(sentence) {}
};

struct HelperExit {
    int status;
};

// "FATAL ERROR: " and the sentence: the line the helper ends with.
std::string fatalErrorLine(const std::string &sentence);
// Writes that line on a line of its own on the terminal (writeLineToTerminal, terminal_output.h).
void printFatalError(const std::string &sentence);

// Makes the process non-dumpable with no core size: a crash then leaves no key on disk and
// other processes of the user cannot read its memory. Every helper calls it first.
void keepMemoryPrivate();

// A helper program's main: keeps its memory private first, runs the body, and turns what ends it
// into an exit status: FatalError prints its line and gives 1, HelperExit its status, any other
// exception a fatal line with its text and 1. Inside runWithEvents failures end on the helper's
// terminal output there; what reaches this failed before the event loop existed.
int runHelperMain(const std::function<int()> &body);

} // namespace helper
