/*
 * The Windows rekey suite ("windows-rekey"): the import half (windows_rekey_import.h), then the
 * live half against the driver's sshd. With the helper's own stored default of 16K, the imported
 * "16k" re-keys by data, also after a Restart whose draft says "0"; an explicit "0" does not,
 * while a session without limits inherits the stored 16K. Then the Kex page for five sessions in
 * both appearances, and the one-minute timer firing while "Time" runs to its marker, with the
 * pinned host key leaving no trust file.
 */
#include "app/application/app_model.h"
#include "app/session/session_workspace.h"
#include "app/session/terminal_session.h"
#include "app/tasks/task_sleeps.h"
#include "app/verification/core/data_rekey_session.h"
#include "app/verification/core/draft_state_captures.h"
#include "app/verification/core/helper_default_settings.h"
#include "app/verification/core/profile_round_trip.h"
#include "app/verification/core/require.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/scenario_end.h"
#include "app/verification/core/ssh_session_wait.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/windowsimport/keep_existing_import.h"
#include "app/verification/windowsimport/windows_rekey_import.h"
#include "app/window/terminal_window_controller.h"

#include <QPointer>

#include <algorithm>
#include <cctype>
#include <utility>

namespace app::verification {

namespace {

using namespace std::chrono_literals;

constexpr char migratedMarker[] = "MIGRATED_REKEY_OK";
constexpr char backendDefaults[] = "Present=1\nRekeyTime=0\nRekeyBytes=16K\n";
constexpr char timerRekeyReport[] = "Initiating key re-exchange (timeout)";
// The Time session's remote command sleeps 64 s; its watch gives up well after that.
constexpr auto timerWatchLimit = 80s;
constexpr auto timerWatchRound = 25ms;
constexpr char timerFailed[] = "Imported one-minute rekey did not fire/finish";
// The sessions opened after the Restart, each with whether it re-keys by data.
constexpr std::pair<const char *, bool> afterRestart[] = {{"Disabled", false}, {"Missing", true}};

kit::ConnectionProfile profile(const Profiles &imported, std::string_view name)
{
    const kit::ConnectionProfile *found = firstNamed(imported, name);
    require(found != nullptr, "Missing imported rekey profile");
    return *found;
}

// The imported session opened in a window of its own; answers that window.
TerminalWindowController &open(AppModel &model, const Profiles &imported, std::string_view name,
                               std::string_view failed)
{
    require(model.connect(profile(imported, name), nullptr) && model.terminalController(), failed);
    return *model.terminalController();
}

void expectData(const TerminalWindowController &window, bool expected)
{
    require(loggedDataRekey(window.workspace().session().eventLog()) == expected,
            "Imported rekey data policy differs from source");
}

// "Data" ended, then restarted from the profile captured at Open after the draft says "0".
Task<> restartWithZeroDraft(AppModel &model, TerminalWindowController &window)
{
    const QPointer<TerminalSession> first = &window.workspace().session();
    model.activate(window);
    TerminalWindowController *current = model.terminalController();
    require(current && current->workspace().canReconnect(), "Retained migrated session cannot Restart");
    model.updateDraft([](kit::ConnectionProfile &draft) {
        kit::ConnectionOptions options = draft.connectionOptions();
        options.sshRekeyData = "0";
        draft.setConnectionOptions(options);
    });
    model.reconnect();
    require(first.data() != &current->workspace().session(), "Restart did not create a new helper");
    Task<> restarted = sshSessionWait(*current, std::string(migratedMarker), true);
    co_await restarted;
    expectData(*current, true);
}

Task<> checkDataLimits(AppModel &model, Profiles imported)
{
    writeHelperDefaultSettings(model.storageDirectory(), backendDefaults);
    TerminalWindowController &data = open(model, imported, "Data", "Imported data session failed to open");
    Task<> dataRun = sshSessionWait(data, std::string(migratedMarker), true);
    co_await dataRun;
    expectData(data, true);
    Task<> restart = restartWithZeroDraft(model, data);
    co_await restart;
    for (const auto &[name, rekeys] : afterRestart) {
        TerminalWindowController &window =
            open(model, imported, name, "Imported zero/inherited session did not open");
        Task<> run = sshSessionWait(window, std::string(migratedMarker), true);
        co_await run;
        expectData(window, rekeys);
    }
    printLine("PASS actual migrated data rekey, captured Restart, explicit zero overriding backend 16K and "
              "missing fields inheriting that backend preference");
}

Task<> captureKexPages(AppModel &model, std::string directory, Profiles imported)
{
    std::vector<DraftState> states;
    for (const std::string_view name : {"Data", "Disabled", "Missing", "Time", "Dormant"}) {
        std::string lower(name);
        std::ranges::transform(lower, lower.begin(), [](unsigned char c) { return std::tolower(c); });
        states.push_back({lower, profile(imported, name)});
    }
    constexpr char resized[] = "Imported Kex settings resized Configuration";
    Task<> captured = captureDraftStates(model, std::move(directory), "Connection/SSH/Kex", "windows-rekey-",
                                         std::move(states), {resized, resized});
    co_await captured;
}

// Until the session has no child or the limit has passed; a local question is answered with
// empty fields, one involving the server ends the run.
Task<> watchTimeSession(TerminalWindowController &window)
{
    const auto deadline = std::chrono::steady_clock::now() + timerWatchLimit;
    while (window.workspace().session().hasChildProcess() && std::chrono::steady_clock::now() < deadline) {
        answerLocalQuestion(window, "Unexpected migrated rekey credential request");
        co_await sleepFor(timerWatchRound);
    }
}

Task<> checkTimerLimit(AppModel &model, Profiles imported)
{
    TerminalWindowController &window = open(model, imported, "Time", "Imported time session did not open");
    printLine("START actual imported one-minute rekey");
    Task<> watched = watchTimeSession(window);
    co_await watched;
    const TerminalSession &session = window.workspace().session();
    require(!session.hasChildProcess() && session.copy(true).find(migratedMarker) != std::string::npos &&
                loggedExactly(session, timerRekeyReport),
            timerFailed);
    require(sshTrustUntouched(model), "Migration changed cached trust");
    printLine(
        "PASS actual imported one-minute timer fires, session completes and pinned trust remains unwritten");
}

Task<> runWindowsRekey(AppModel &model, std::string directory)
{
    const LoginFixture fixture = windows_rekey::readFixture();
    Task<Profiles> importing = windows_rekey::importRekeyLimits(model, directory, fixture);
    const Profiles imported = co_await importing;
    Task<> dataLimits = checkDataLimits(model, imported);
    co_await dataLimits;
    Task<> kexPages = captureKexPages(model, directory, imported);
    co_await kexPages;
    Task<> timer = checkTimerLimit(model, imported);
    co_await timer;
    model.disconnectAll();
}

} // namespace

Task<> windowsRekeySnapshots(AppModel &model, const std::string &directory, bool)
{
    co_await concludeSnapshotScenario(model, runWindowsRekey(model, directory), "SNAPSHOT done " + directory);
}

} // namespace app::verification
