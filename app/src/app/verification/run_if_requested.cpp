/*
 * The configuration window's hook into the self-verification mode. This build has no
 * verification suites yet, so a request finds nothing to run.
 */
#include "app/verification/run_if_requested.h"

namespace app::verification {

void runIfRequested(AppModel &)
{
}

} // namespace app::verification
