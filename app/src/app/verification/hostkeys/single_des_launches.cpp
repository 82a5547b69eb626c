/*
 * The single-DES scenario's launches (single_des_frame.h): Restart relaunches what the first
 * window was started with although the draft switched single DES off, took the stock order and
 * another pin; then an explicit switch beats the helper's stored one, an omitted switch takes
 * either stored value, an explicit order beats the stored one and an omitted order takes it. Each
 * launch must end with its marker after a data re-key, with the cipher it expects both ways.
 */
#include "app/application/app_model.h"
#include "app/verification/core/launch_round_trip.h"
#include "app/verification/core/require.h"
#include "app/verification/core/run_output.h"
#include "app/verification/hostkeys/host_key_pin_fixture.h"
#include "app/verification/core/host_key_question.h"
#include "app/verification/hostkeys/single_des_frame.h"

#include "kit/records/ssh_algorithm_orders.h"

#include <array>

namespace app::verification {

namespace {

constexpr char passLine[] =
    "PASS DES persistence/defaults/archive/Open/distinct captured Restart, both explicit and inherited "
    "policies, independent explicit/inherited cipher orders and post-rekey traffic";

Task<> restartFirst(SingleDESRun &run, TerminalWindowController &first)
{
    restartFromRecord(run.model, first,
                      [](kit::ConnectionProfile &draft) {
                          kit::ConnectionOptions options = draft.connectionOptions();
                          options.ssh2DES = false;
                          options.sshCipherOrder = kit::SSHCipherOrder.identifiers();
                          options.hostKeyPinsText = decoyPin();
                          draft.setConnectionOptions(std::move(options));
                      },
                      run.templateProfile,
                      {"DES Restart unavailable", "Restart lost captured DES/order/pins"});
    Task<> completed = singleDESCompleted(run, first, singleDESLabel);
    co_await completed;
}

Task<> launch(SingleDESRun &run, const kit::ConnectionProfile &profile, std::string label)
{
    TerminalWindowController &window = launchFixtureSession(run.model, profile, desLaunchFailed);
    Task<> completed = singleDESCompleted(run, window, std::move(label));
    co_await completed;
}

// The value left to the helper; an imported session must not have gained one.
template <typename Value>
kit::ConnectionProfile leftToHelper(const SingleDESRun &run, std::string_view windowsName,
                                    std::optional<Value> kit::ConnectionOptions::*field,
                                    std::string_view materialized)
{
    kit::ConnectionProfile profile = singleDESVariant(
        run, windowsName, [field](kit::ConnectionOptions &options) { options.*field = std::nullopt; });
    require(!(profile.connectionOptions().*field).has_value(), materialized);
    return profile;
}

} // namespace

Task<> singleDESLaunches(SingleDESRun &run, TerminalWindowController &first)
{
    Task<> restarted = restartFirst(run, first);
    co_await restarted;

    writeSingleDESDefaults(run, true);
    Task<> explicitOff = launch(
        run,
        singleDESVariant(run, "Disabled", [](kit::ConnectionOptions &options) { options.ssh2DES = false; }),
        aesLabel);
    co_await explicitOff;

    const kit::ConnectionProfile inheritsSwitch =
        leftToHelper(run, "Missing", &kit::ConnectionOptions::ssh2DES, "Omitted DES materialized");
    for (const bool stored : std::array{false, true}) {
        writeSingleDESDefaults(run, stored);
        Task<> inherited = launch(run, inheritsSwitch, stored ? singleDESLabel : aesLabel);
        co_await inherited;
    }

    // The stored settings still say single DES on with des first.
    Task<> explicitOrder = launch(run,
                                  singleDESVariant(run, "AES",
                                                   [](kit::ConnectionOptions &options) {
                                                       options.sshCipherOrder =
                                                           kit::SSHCipherOrder.identifiers();
                                                   }),
                                  aesLabel);
    co_await explicitOrder;
    Task<> inheritedOrder =
        launch(run,
               leftToHelper(run, "InheritedOrder", &kit::ConnectionOptions::sshCipherOrder,
                            "Omitted order materialized"),
               singleDESLabel);
    co_await inheritedOrder;
    printLine(passLine);
}

} // namespace app::verification
