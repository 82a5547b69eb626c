/*
 * The "ssh-rekey" suite's entry: its two phases in order, closed by "SNAPSHOT done" or the one
 * failure path.
 */
#include "app/verification/core/scenario_end.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/rekey/ssh_rekey_run.h"

namespace app::verification {

namespace {

Task<> runSshRekey(AppModel &model, std::string directory)
{
    SshRekeyRun run{&model, std::move(directory), rekeyProfileFromFixture(), {}};
    Task<> fields = limitFieldsPhase(run);
    co_await fields;
    Task<> live = liveRekeyPhase(run);
    co_await live;
}

} // namespace

Task<> sshRekeySnapshots(AppModel &model, const std::string &directory, bool)
{
    Task<> scenario = runSshRekey(model, directory);
    co_await concludeSnapshotScenario(model, std::move(scenario), "SNAPSHOT done " + directory);
}

} // namespace app::verification
