/*
 * tidewell-agent: confirmation mode when the system agent runs it to ask about a key
 * (TIDEWELL_AGENT_CONFIRM_ROOT present, whatever its value), guardian mode otherwise.
 */
#include <stdlib.h>

#include "guardian/confirmation_mode.h"
#include "guardian/guardian_mode.h"

int main(int argc, char **argv)
{
    if (getenv("TIDEWELL_AGENT_CONFIRM_ROOT") != nullptr)
        return guardian::run_confirmation(argc, argv);
    return guardian::run_guardian(argc, argv);
}
