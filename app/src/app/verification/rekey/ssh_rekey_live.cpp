/*
 * The "ssh-rekey" suite's second phase (ssh_rekey_run.h): the limits "0" and "16K" through every
 * store, a live session whose 96 KiB of output cross the data limit, the Kex page withheld while
 * it is reconfigured, Restart with the captured limits, an explicit zero that starts no
 * exchange, and the page captured for four variants with the window's frame unchanged.
 */
#include "app/application/app_model.h"
#include "app/session/session_workspace.h"
#include "app/session/terminal_session.h"
#include "app/verification/core/launch_round_trip.h"
#include "app/verification/core/profile_round_trip.h"
#include "app/verification/core/require.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/snapshot_passes.h"
#include "app/verification/core/ssh_session_wait.h"
#include "app/verification/rekey/ssh_rekey_run.h"
#include "app/window/terminal_window_controller.h"

#include <QWidget>

#include <algorithm>
#include <array>

namespace app::verification {

namespace {

constexpr char kexCategory[] = "Connection/SSH/Kex";
constexpr char doneMarker[] = "REKEY_DATA_OK";
constexpr char dataRekey[] = "Initiating key re-exchange (too much data";
constexpr char anyRekey[] = "Initiating key re-exchange";
constexpr char secondPass[] =
    "PASS actual app SSH data rekey, Open/Save/Load/defaults/archive, captured Restart after draft "
    "changes and explicit zero; live Kex disabled";

struct Variant {
    const char *name;
    kit::ConnectionKind kind;
    std::optional<std::string> minutes;
    std::optional<std::string> data;
};

const std::array<Variant, 4> variants{{
    {"inherited", kit::ConnectionKind::ssh, std::nullopt, std::nullopt},
    {"explicit", kit::ConnectionKind::ssh, "60", "1G"},
    {"zero", kit::ConnectionKind::ssh, "0", "0"},
    {"nonssh", kit::ConnectionKind::raw, "60", "1G"},
}};

void setLimits(kit::ConnectionProfile &profile, std::optional<std::string> minutes,
               std::optional<std::string> data)
{
    kit::ConnectionOptions options = profile.connectionOptions();
    options.sshRekeyMinutes = std::move(minutes);
    options.sshRekeyData = std::move(data);
    profile.setConnectionOptions(std::move(options));
}

bool logged(const TerminalWindowController &window, std::string_view phrase)
{
    const auto &events = window.workspace().session().eventLog().events();
    return std::ranges::any_of(events, [phrase](const kit::SessionEvent &event) {
        return event.message.find(phrase) != std::string::npos;
    });
}

// Opened with no window to restart.
QPointer<TerminalWindowController> open(AppModel &model, const kit::ConnectionProfile &profile,
                                        const char *notLaunched)
{
    const bool launched = model.connect(profile);
    const QPointer<TerminalWindowController> window = model.terminalController();
    require(launched && window, notLaunched);
    return window;
}

// The window's current session waited for to its marker and its end.
Task<> finished(QPointer<TerminalWindowController> window)
{
    require(window != nullptr, "Rekey session did not launch");
    Task<> waited = sshSessionWait(*window, doneMarker, true);
    co_await waited;
    require(window != nullptr, "Rekey session did not launch");
}

void persist(SshRekeyRun &run)
{
    AppModel &model = *run.model;
    setLimits(run.profile, "0", "16K");
    require(survivesPersistence(model, run.profile), "Rekey Save/Load/reload/archive failed");
    saveAsDefaultSettings(model, run.profile);
    require(newConfigurationsStartWith(run.profile.connectionOptions()),
            "Default Settings lost rekey limits");
}

// The first session, its live reconfiguration without the Kex page, its data exchange, then a
// Restart past draft edits that must keep the captured limits.
Task<> dataRekeyAndRestart(SshRekeyRun &run)
{
    AppModel &model = *run.model;
    const QPointer<TerminalWindowController> window =
        open(model, run.profile, "Rekey session did not launch");
    model.changeSettings();
    require(!model.categoryAvailable(kexCategory), "Live Kex unexpectedly enabled");
    model.cancelConfiguration();
    Task<> first = finished(window);
    co_await first;
    require(logged(*window, dataRekey), "Actual app did not initiate data rekey");

    model.updateDraft([](kit::ConnectionProfile &draft) { setLimits(draft, "35791", "0"); });
    model.reconnect();
    Task<> restarted = finished(window);
    co_await restarted;
    const std::optional<kit::ConnectionProfile> &captured = window->workspace().profile;
    require(captured && *captured == run.profile && logged(*window, dataRekey),
            "Restart used draft rekey limits");
}

// Both limits "0": the same command's output starts no exchange.
Task<> explicitZero(SshRekeyRun &run)
{
    kit::ConnectionProfile disabled = run.profile;
    setLimits(disabled, "0", "0");
    const QPointer<TerminalWindowController> window =
        open(*run.model, disabled, "Disabled rekey did not launch");
    Task<> waited = finished(window);
    co_await waited;
    require(!logged(*window, anyRekey), "Explicit zero did not disable triggers");
}

Task<> gallery(SshRekeyRun &run)
{
    AppModel &model = *run.model;
    require(run.configuration != nullptr, "Rekey controls resized Configuration");
    const QRect frame = run.configuration->frameGeometry();
    for (const Variant &variant : variants) {
        model.showConfiguration(false);
        model.setCategory(kexCategory);
        kit::ConnectionProfile draft = run.profile;
        draft.kind = variant.kind;
        setLimits(draft, variant.minutes, variant.data);
        model.setDraft(std::move(draft));
        Task<> pair =
            captureAppearancePair(run.configuration, run.directory, std::string("rekey-") + variant.name,
                                  PairCapture{.requireFocus = true, .keyAndSettle = std::nullopt});
        co_await pair;
        require(run.configuration && run.configuration->frameGeometry() == frame,
                "Rekey controls resized Configuration");
    }
}

} // namespace

Task<> liveRekeyPhase(SshRekeyRun &run)
{
    persist(run);
    Task<> restart = dataRekeyAndRestart(run);
    co_await restart;
    Task<> zero = explicitZero(run);
    co_await zero;
    printLine(secondPass);
    Task<> captured = gallery(run);
    co_await captured;
    require(sshTrustUntouched(*run.model), "Pinned rekey fixture mutated trust");
    run.model->disconnectAll();
}

} // namespace app::verification
