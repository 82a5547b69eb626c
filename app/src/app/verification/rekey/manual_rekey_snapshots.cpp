/*
 * The "manual-rekey" suite's entry: its two phases in order, closed by "SNAPSHOT done" or the
 * one failure path.
 */
#include "app/verification/core/scenario_end.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/rekey/manual_rekey_run.h"

namespace app::verification {

namespace {

Task<> runManualRekey(AppModel &model, std::string directory)
{
    ManualRekeyRun run{&model, std::move(directory), {}, {}};
    Task<> real = realSessionPhase(run);
    co_await real;
    Task<> simulated = simulatedStatesPhase(run);
    co_await simulated;
}

} // namespace

Task<> manualRekeySnapshots(AppModel &model, const std::string &directory, bool)
{
    Task<> scenario = runManualRekey(model, directory);
    co_await concludeSnapshotScenario(model, std::move(scenario), "SNAPSHOT done " + directory);
}

} // namespace app::verification
