/*
 * The gate of the agent window's UI-only preview (ManagedAgent::preparePreview): open only in an
 * agent snapshot run, APP_SNAPSHOT_SUITE naming one of the four agent preview suites and
 * APP_STORE lying under the temporary root. The variables are read from the live environment at
 * every call. A verification run installs it on the model's agent; any other run has none, and
 * the agent refuses every preview.
 */
#pragma once

namespace app::verification {

bool agentPreviewAllowed();

} // namespace app::verification
