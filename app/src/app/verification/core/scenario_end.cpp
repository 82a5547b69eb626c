/*
 * The two ends of a snapshot scenario (scenario_end.h).
 */
#include "app/verification/core/scenario_end.h"

#include "app/application/app_model.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/snapshot_passes.h"

namespace app::verification {

void failSnapshotScenario(AppModel &model, std::string_view text)
{
    model.disconnectAll();
    printLine("FAIL " + std::string(text));
    endRun(1);
}

Task<> concludeSnapshotScenario(AppModel &model, Task<> scenario, std::string closingLine)
{
    try {
        co_await scenario;
    } catch (const std::exception &error) {
        failSnapshotScenario(model, AppModel::errorDescription(error));
    }
    finishSnapshots(closingLine);
}

} // namespace app::verification
