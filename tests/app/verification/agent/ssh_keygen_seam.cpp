/*
 * The test program's own sshKeygenProgram (ssh_keygen_seam.h): the linker takes it in place of
 * the library's, so curveSignature runs whatever the current test names.
 */
#include "ssh_keygen_seam.h"

#include "app/verification/agent/curve_signature.h"

#include <sys/stat.h>

namespace agent_scenario_test {

namespace {

const std::filesystem::path realKeygen = "/usr/bin/ssh-keygen";
std::filesystem::path programInUse = realKeygen;

} // namespace

FakeKeygen::FakeKeygen(const std::string &body)
{
    kit_test::writeFile(script(), "#!/bin/sh\n" + body + "\n");
    ::chmod(script().c_str(), 0700);
    programInUse = script();
}

FakeKeygen::~FakeKeygen() { programInUse = realKeygen; }

} // namespace agent_scenario_test

std::filesystem::path app::verification::sshKeygenProgram() { return agent_scenario_test::programInUse; }
