/*
 * tidewell-agent: confirmation mode when the system agent runs it to ask about a key
 * (TIDEWELL_AGENT_CONFIRM_ROOT present, whatever its value), guardian mode otherwise.
 */
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/resource.h>

#include "guardian/confirmation_mode.h"
#include "guardian/guardian_mode.h"

namespace {

// The guardian's agent holds decrypted keys and inherits the limit: no core file of either, and
// no other process of the user may read the guardian's memory.
void keep_memory_private()
{
    struct rlimit none = {0, 0};
    setrlimit(RLIMIT_CORE, &none);
    prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

} // namespace

int main(int argc, char **argv)
{
    keep_memory_private();
    if (getenv("TIDEWELL_AGENT_CONFIRM_ROOT") != nullptr)
        return guardian::run_confirmation(argc, argv);
    return guardian::run_guardian(argc, argv);
}
