/*
 * The headless harness (tools/kxrun) run for a test: the screens it printed, its exit status and
 * what it said on standard error, where it names a wait that was not met. Shared by the engine's
 * end-to-end tests.
 */
#pragma once

#include "../../shared/run_command.h"
#include "../../shared/test_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace test_support {

struct KxrunRun {
    int status = -1;
    std::string screen; // standard output
    std::string complaint; // standard error
};

/* kxrun with `args`, its environment set as `variables` says ("NAME=VALUE ...", or nothing). */
inline KxrunRun runKxrun(const std::string &args, const std::string &variables = "")
{
    std::string errors = (std::filesystem::temp_directory_path() / "kxrun-errors-XXXXXX").string();
    if (const int fd = mkstemp(errors.data()); fd >= 0)
        close(fd);
    KxrunRun result;
    result.status = run("(" + variables + " " + binaryDir() + "/bin/kxrun " + args + " 2>" + errors + ")",
                        &result.screen);
    std::ifstream f(errors);
    std::stringstream text;
    text << f.rdbuf();
    result.complaint = text.str();
    std::filesystem::remove(errors);
    return result;
}

// The screen kxrun printed, once it has ended with every wait met (a failure names the wait).
inline std::string kxrunScreen(const std::string &args)
{
    const KxrunRun result = runKxrun(args);
    EXPECT_EQ(result.status, 0) << "kxrun " << args << "\n" << result.complaint;
    return result.screen;
}

} // namespace test_support
