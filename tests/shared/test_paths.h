/*
 * The folders a test program finds its files in: the checkout, this build's tree and the
 * program's fixtures. Each test program defines them in one source generated at configure time
 * (kestrune_test_paths in the top CMakeLists.txt), so no other object of it names the checkout's
 * folder and a fresh clone in another folder compiles those from the compiler cache.
 */
#pragma once

#include <string>

namespace test_support {

const std::string &sourceDir(); // the checkout
const std::string &binaryDir(); // this build's tree
const std::string &testData(); // the program's fixtures, tests/<module>/fixtures

// Defined only in the programs whose build names them.
const std::string &builtGuardian(); // guardian_tests: the built tidewell-agent
const std::string &fakePeerGuardian(); // guardian_tests: its build that runs a fake agent
const std::string &agentHolder(); // app_tests: the program that holds a private agent

} // namespace test_support
