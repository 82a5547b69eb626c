/*
 * Report lines and the end of a run (run_output.h), over the C library's standard streams.
 */
#include "app/verification/core/run_output.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>

namespace app::verification {

namespace {

void writeLine(std::FILE *stream, std::string_view line)
{
    std::string whole(line);
    whole += '\n';
    std::fwrite(whole.data(), 1, whole.size(), stream);
}

} // namespace

void useLineBuffering() { std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ); }

void printLine(std::string_view line) { writeLine(stdout, line); }

void printErrorLine(std::string_view line) { writeLine(stderr, line); }

void endNotImplemented(std::string_view name)
{
    printLine("FAIL not implemented: " + std::string(name));
    endRun(1);
}

void endRun(int status)
{
    std::cout.flush();
    std::cerr.flush();
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(status);
}

} // namespace app::verification
