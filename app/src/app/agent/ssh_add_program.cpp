/*
 * The ssh-add the key loader runs (agent_key_loader.h). Nothing else lives in this file: the test
 * program defines sshAddProgram itself, and the linker then never takes this one from the library.
 */
#include "app/agent/agent_key_loader.h"

namespace app {

std::filesystem::path sshAddProgram() { return "/usr/bin/ssh-add"; }

} // namespace app
