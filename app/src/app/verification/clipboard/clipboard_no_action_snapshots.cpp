/*
 * The "clipboard-no-action" snapshot suite: both clipboard-shortcut modes "none" through Save,
 * Load, a reload, the sessions archive, a Local Terminal, a live Cancel, Apply and Apply back and
 * a Restart that keeps what its window ran with; the Copy page with every mode in both pickers
 * in both appearances, its window and content size fixed; then the key routing and paste-queue
 * checks.
 */
#include "app/application/app_model.h"
#include "app/appearance/appearance.h"
#include "app/session/terminal_session.h"
#include "app/verification/clipboard/captured_restart.h"
#include "app/verification/clipboard/no_action_checks.h"
#include "app/verification/core/configuration_frame.h"
#include "app/verification/core/draft_options.h"
#include "app/verification/core/profile_round_trip.h"
#include "app/verification/core/require.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/scenario_end.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/snapshot_passes.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/core/window_capture_routine.h"

#include "kit/base/tabled_enum.h"
#include "kit/records/connection_profile.h"

#include <QPointer>

namespace app::verification {

namespace {

using kit::ClipboardShortcutMode;

const std::string noActionMarker = "NO_ACTION_RETAINED";

kit::TerminalOptions noActionOptions()
{
    kit::TerminalOptions options;
    options.controlShiftClipboardMode = ClipboardShortcutMode::none;
    options.insertClipboardMode = ClipboardShortcutMode::none;
    return options;
}

void noActionPersistence(AppModel &model)
{
    kit::ConnectionProfile profile("No action", kit::ConnectionKind::ssh, "no-action.example.invalid",
                                   std::nullopt, "", "", 9600);
    profile.setTerminalOptions(noActionOptions());
    require(survivesSaveLoadReload(model, profile) && survivesArchive(model.connections()),
            "No action Save/Load/reload/archive lost modes");
}

// The Local Terminal's session through a live Cancel, an Apply and an Apply back, then a Restart
// with another mode left in the draft.
Task<> noActionLiveSettings(AppModel &model)
{
    const kit::TerminalOptions options = noActionOptions();
    model.localTerminal(options);
    const QPointer<TerminalSession> local = model.session();
    require(local && local->options() == options, "No action Local Terminal lost modes");
    local->feed(noActionMarker + "\r\n");

    model.changeSettings();
    setDraftControlShiftMode(model, ClipboardShortcutMode::system);
    model.cancelConfiguration();
    require(local && local->options() == options, "No action live Cancel changed modes");

    model.changeSettings();
    setDraftControlShiftMode(model, ClipboardShortcutMode::system);
    model.applySettings();
    require(local && local->options().controlShiftClipboardMode == ClipboardShortcutMode::system,
            "Live mode change did not apply");

    model.changeSettings();
    updateDraftOptions(model, [&options](kit::TerminalOptions &draft) { draft = options; });
    model.applySettings();
    require(local && model.session() == local.data() && local->options() == options && local->isRunning() &&
                containsText(engineText(*local), noActionMarker),
            "Applying No action replaced the child/output or lost modes");

    setDraftControlShiftMode(model, ClipboardShortcutMode::terminal);
    Task<TerminalSession *> restart = restartCaptured(
        model, local, noActionWait,
        [&options](const TerminalSession &restarted) { return restarted.options() == options; },
        "No action Restart adopted unrelated draft modes");
    co_await restart;
    printLine(
        "PASS No action Save/Load/reload/archive/Local Terminal/live Cancel/Apply/captured Restart preserve "
        "modes, child and output");
}

// The Copy page with each mode in both pickers, light then dark, each capture followed by the
// check that neither the window nor its content size moved.
Task<> noActionPickerCaptures(AppModel &model, std::string directory)
{
    makeSnapshotFolder(directory);
    model.showConfiguration(false);
    model.setCategory("Window/Selection/Copy");
    const ConfigurationFrame frame = ConfigurationFrame::of(model);
    for (const ClipboardShortcutMode mode : kit::allCases<ClipboardShortcutMode>()) {
        setDraftControlShiftMode(model, mode);
        updateDraftOptions(model,
                           [mode](kit::TerminalOptions &options) { options.insertClipboardMode = mode; });
        const std::string stem = "clipboard-" + std::string(kit::rawValue(mode));
        for (const Appearance appearance : snapshotPasses) {
            setApplicationAppearance(appearance);
            Task<> captured =
                capture(snapshotImagePath(directory, stem, appearance), model.configurationWindow(), false);
            co_await captured;
            require(frame.unchanged(model) && configurationAreaFixed(),
                    "Clipboard pickers changed fixed Configuration geometry");
        }
    }
}

Task<> clipboardNoActionRun(AppModel &model, std::string directory)
{
    noActionPersistence(model);
    Task<> live = noActionLiveSettings(model);
    co_await live;
    Task<> captures = noActionPickerCaptures(model, directory);
    co_await captures;
    Task<> input = noActionInputChecks(model, noActionOptions());
    co_await input;
    model.disconnectAll();
}

} // namespace

Task<> clipboardNoActionSnapshots(AppModel &model, const std::string &directory, bool)
{
    Task<> concluded =
        concludeSnapshotScenario(model, clipboardNoActionRun(model, directory), "SNAPSHOT done " + directory);
    co_await concluded;
}

} // namespace app::verification
