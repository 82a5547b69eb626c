/*
 * The "clipboard-shortcuts" suite, self-test and snapshot: a session's clipboard-shortcut choice
 * through Save, Load, a reload, the sessions archive, a Local Terminal, a live Cancel and Apply
 * and a Restart that keeps what the session ran with; in the snapshot form the Copy page with
 * the choice off and on in both appearances, its frame unchanged; then the keyboard check of the
 * mode and the retained-session checks. APP_CLIPBOARD_REMAINING_ONLY=1 runs the last alone.
 */
#include "app/application/app_model.h"
#include "app/session/session_workspace.h"
#include "app/session/terminal_session.h"
#include "app/verification/clipboard/captured_restart.h"
#include "app/verification/clipboard/clipboard_control_shift_input.h"
#include "app/verification/clipboard/clipboard_insert_input.h"
#include "app/verification/clipboard/clipboard_retained_checks.h"
#include "app/verification/clipboard/clipboard_shortcut_fixtures.h"
#include "app/verification/core/draft_state_captures.h"
#include "app/verification/core/profile_round_trip.h"
#include "app/verification/core/require.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/scenario_end.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/snapshot_passes.h"
#include "app/verification/core/suite_entries.h"
#include "app/window/terminal_window_controller.h"

#include <QPointer>

#include <cstdlib>
#include <optional>
#include <string_view>

namespace app::verification {

namespace {

const std::string persistenceFailed = "Clipboard shortcut Save/Load/reload/archive failed";
const std::string outputMarker = "CLIPBOARD_LOCAL_PRESERVED";
const std::string resized = "Clipboard toggle resized Configuration";

bool remainingOnly()
{
    const char *value = std::getenv("APP_CLIPBOARD_REMAINING_ONLY");
    return value && std::string_view(value) == "1";
}

kit::ConnectionProfile testProfile(const ShortcutSwitch &shortcut)
{
    kit::ConnectionProfile profile("Clipboard shortcuts", kit::ConnectionKind::ssh,
                                   "clipboard-shortcuts.example", std::nullopt, "", "", 9600);
    shortcut.set(profile, true);
    return profile;
}

void setDraftSwitch(AppModel &model, const ShortcutSwitch &shortcut, bool on)
{
    model.updateDraft([&shortcut, on](kit::ConnectionProfile &draft) { shortcut.set(draft, on); });
}

void savedRoads(AppModel &model, const kit::ConnectionProfile &profile)
{
    require(survivesSaveLoadReload(model, profile), persistenceFailed);
    require(survivesArchive(model.connections()), persistenceFailed);
}

// The Local Terminal's one session through a live Cancel and Apply, then a Restart after the
// draft changed again.
Task<> liveRoads(AppModel &model, const ShortcutSwitch &shortcut)
{
    model.localTerminal();
    const TerminalWindowController *controller = model.terminalController();
    require(controller != nullptr, "Missing clipboard local terminal");
    const QPointer<TerminalSession> local = &controller->workspace().session();
    require(shortcut.isOn(*local), "Local Terminal lost clipboard choice");
    local->feed(outputMarker + "\r\n");

    model.changeSettings();
    setDraftSwitch(model, shortcut, false);
    model.cancelConfiguration();
    require(local && shortcut.isOn(*local), "Clipboard live Cancel changed session");

    model.changeSettings();
    setDraftSwitch(model, shortcut, false);
    model.applySettings();
    require(local && model.session() == local.data() && local->isRunning() && !shortcut.isOn(*local) &&
                containsText(engineText(*local), outputMarker),
            "Clipboard live Apply replaced session/output or lost option");

    setDraftSwitch(model, shortcut, true);
    Task<TerminalSession *> restart = restartCaptured(
        model, local, clipboardWaitForExit,
        [&shortcut](const TerminalSession &restarted) { return !shortcut.isOn(restarted); },
        "Restart used draft instead of applied clipboard choice");
    co_await restart;
    printLine("PASS clipboard Save/Load/reload/archive/Local Terminal/live Cancel/Apply and captured Restart "
              "retain session choices/output");
}

// The Copy page with the switch off, then on, each light then dark.
Task<> captureChoices(AppModel &model, const ShortcutSwitch &shortcut, std::string directory)
{
    makeSnapshotFolder(directory);
    std::vector<DraftState> states;
    for (const auto &[name, on] : {std::pair{"disabled", false}, std::pair{"enabled", true}}) {
        kit::ConnectionProfile draft = model.draft();
        shortcut.set(draft, on);
        states.push_back({name, std::move(draft)});
    }
    Task<> captures = captureDraftStates(model, std::move(directory), "Window/Selection/Copy", "clipboard-",
                                         std::move(states), {resized, resized});
    co_await captures;
}

Task<> keyboardCheck(AppModel &model, bool insertMode)
{
    Task<> chords = insertMode ? insertShortcutInputChecks(model) : clipboardControlShiftInputChecks(model);
    co_await chords;
}

Task<std::string> clipboardShortcutRun(AppModel &model, std::optional<std::string> directory, bool insertMode)
{
    const ShortcutSwitch shortcut(insertMode);
    const bool whole = !remainingOnly();
    if (whole) {
        savedRoads(model, testProfile(shortcut));
        Task<> live = liveRoads(model, shortcut);
        co_await live;
        if (directory) {
            Task<> captures = captureChoices(model, shortcut, *directory);
            co_await captures;
        }
        Task<> keyboard = keyboardCheck(model, insertMode);
        co_await keyboard;
    }
    Task<> retained = clipboardRetainedChecks(model, insertMode);
    co_await retained;
    model.disconnectAll();
    co_return whole &&directory ? "SNAPSHOT done " + *directory : std::string("SELFTEST PASS");
}

} // namespace

Task<> clipboardShortcutChecks(AppModel &model, bool insertMode)
{
    Task<> concluded = concludeSnapshotScenario(model, clipboardShortcutRun(model, std::nullopt, insertMode));
    co_await concluded;
}

Task<> clipboardShortcutChecks(AppModel &model, const std::string &directory, bool insertMode)
{
    Task<> concluded = concludeSnapshotScenario(model, clipboardShortcutRun(model, directory, insertMode));
    co_await concluded;
}

} // namespace app::verification
