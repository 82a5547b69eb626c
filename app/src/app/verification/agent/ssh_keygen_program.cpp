/*
 * The ssh-keygen that curveSignature runs (curve_signature.h). Nothing else lives in this file:
 * the test program defines sshKeygenProgram itself, and the linker then never takes this one
 * from the library.
 */
#include "app/verification/agent/curve_signature.h"

namespace app::verification {

std::filesystem::path sshKeygenProgram() { return "/usr/bin/ssh-keygen"; }

} // namespace app::verification
