/*
 * The "mouse-targets" snapshot suite: a session's mouse paste target and name through Save,
 * Load, a reload, an archive, a Local Terminal, a live Cancel and Apply, a Restart that keeps
 * what its session ran with and the Open of a missing serial device; then the Copy page for
 * each target in both appearances with the window's frame unchanged, each followed by the
 * routing check under two presets; a blank name refused and captured; the queue check of each
 * target.
 */
#include "app/application/app_model.h"
#include "app/appearance/appearance.h"
#include "app/session/terminal_session.h"
#include "app/verification/clipboard/captured_restart.h"
#include "app/verification/clipboard/mouse_target_checks.h"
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

using kit::MouseButtonPreset;
using kit::MousePasteTarget;

const std::string missingTargetDevice = "/dev/cu.kestrune-mouse-target-missing";

kit::ConnectionProfile sampleProfile()
{
    kit::ConnectionProfile profile("Mouse clipboard", kit::ConnectionKind::ssh,
                                   "mouse-clipboard.example.invalid", std::nullopt, "", "", 9600);
    kit::TerminalOptions options = profile.terminalOptions();
    options.mousePasteTarget = MousePasteTarget::named;
    options.mousePasteName = "Mouse notes";
    options.setMouseButtonPreset(MouseButtonPreset::compromise);
    profile.setTerminalOptions(options);
    return profile;
}

void setDraftTarget(AppModel &model, MousePasteTarget target)
{
    updateDraftOptions(model, [target](kit::TerminalOptions &options) { options.mousePasteTarget = target; });
}

MousePasteTarget runningTarget(const TerminalSession &session) { return session.options().mousePasteTarget; }

// The Local Terminal's session through a live Cancel and Apply, then a Restart after the draft
// changed again.
Task<> liveTargetRoads(AppModel &model, const kit::ConnectionProfile &profile)
{
    model.localTerminal();
    const QPointer<TerminalSession> live = model.session();
    require(live && live->options() == profile.terminalOptions(), "Mouse target Local Terminal lost options");
    model.changeSettings();
    setDraftTarget(model, MousePasteTarget::none);
    model.cancelConfiguration();
    require(live && live->options() == profile.terminalOptions(), "Mouse target Cancel changed session");
    model.changeSettings();
    setDraftTarget(model, MousePasteTarget::selection);
    model.applySettings();
    require(live && model.session() == live.data() && live->isRunning() &&
                runningTarget(*live) == MousePasteTarget::selection,
            "Mouse target Apply replaced child or lost choice");

    setDraftTarget(model, MousePasteTarget::system);
    Task<TerminalSession *> restart = restartCaptured(
        model, live, mousePresetWait,
        [](const TerminalSession &restarted) {
            return runningTarget(restarted) == MousePasteTarget::selection;
        },
        "Mouse target Restart used draft");
    co_await restart;
}

// A serial copy of the profile on a device that does not exist: its helper ends by itself and
// leaves the diagnostic naming the device.
Task<> openTargetOnMissingDevice(AppModel &model, const kit::ConnectionProfile &profile)
{
    Task<TerminalSession *> opening =
        openOnMissingDevice(model, profile, std::string(missingTargetDevice), "Mouse target Open lost name");
    TerminalSession *session = co_await opening;
    require(runningTarget(*session) == MousePasteTarget::named &&
                session->options().mousePasteName == "Mouse notes",
            "Mouse target Open lost name");
    require(containsText(session->copy(true), "kestrune-mouse-target-missing"),
            "Mouse target Open lost diagnostic");
}

// The configuration window in light, then dark, its existence and frame as noted.
Task<> captureTargetPair(AppModel &model, const std::string &directory, std::string stem,
                         const ConfigurationFrame &frame, std::string resized)
{
    for (const Appearance appearance : snapshotPasses) {
        setApplicationAppearance(appearance);
        Task<> capturing =
            capture(snapshotImagePath(directory, stem, appearance), model.configurationWindow(), false);
        co_await capturing;
        require(frame.unchanged(model), resized);
    }
}

// Each target's Copy page, then the routing check of that target under both presets.
Task<> captureTargets(AppModel &model, const kit::ConnectionProfile &profile, const std::string &directory,
                      const ConfigurationFrame &frame)
{
    for (const MousePasteTarget target : kit::allCases<MousePasteTarget>()) {
        model.setDraft(profile);
        setDraftTarget(model, target);
        Task<> pair =
            captureTargetPair(model, directory, "mouse-target-" + std::string(kit::rawValue(target)), frame,
                              "Mouse target resized Configuration");
        co_await pair;
        for (const MouseButtonPreset preset : {MouseButtonPreset::compromise, MouseButtonPreset::xterm}) {
            Task<> routing = mouseTargetInput(model, target, preset, std::nullopt);
            co_await routing;
        }
    }
}

// The named target with a blank name: the Local Terminal refused by validation, nothing saved.
Task<> blankNameRefused(AppModel &model, const kit::ConnectionProfile &profile, const std::string &directory,
                        const ConfigurationFrame &frame)
{
    model.showConfiguration(false);
    model.setDraft(profile);
    updateDraftOptions(model, [](kit::TerminalOptions &options) { options.mousePasteName.clear(); });
    const std::vector<kit::ConnectionProfile> saved = model.connections();
    model.localTerminal();
    require(model.connectionError() && model.connections() == saved,
            "Blank mouse target bypassed validation");
    Task<> pair = captureTargetPair(model, directory, "mouse-target-invalid", frame,
                                    "Mouse target validation resized Configuration");
    co_await pair;
}

Task<> mouseTargetRun(AppModel &model, std::string directory)
{
    const kit::ConnectionProfile profile = sampleProfile();
    require(survivesSaveLoadReload(model, profile) && survivesArchive(model.connections()),
            "Mouse target Save/Load/reload/archive failed");
    Task<> live = liveTargetRoads(model, profile);
    co_await live;
    Task<> open = openTargetOnMissingDevice(model, profile);
    co_await open;
    printLine(
        "PASS mouse target/name persistence, Open/Local Terminal/live Cancel/Apply and captured Restart");

    makeSnapshotFolder(directory);
    model.showConfiguration(false);
    model.setCategory("Window/Selection/Copy");
    model.setDraft(profile);
    const ConfigurationFrame frame = ConfigurationFrame::of(model);
    Task<> targets = captureTargets(model, profile, directory, frame);
    co_await targets;
    Task<> blank = blankNameRefused(model, profile, directory, frame);
    co_await blank;
    for (const MousePasteTarget target : kit::allCases<MousePasteTarget>()) {
        Task<> queue = mouseTargetQueue(model, target);
        co_await queue;
    }
    model.disconnectAll();
}

} // namespace

Task<> mouseTargetSnapshots(AppModel &model, const std::string &directory, bool)
{
    Task<> concluded =
        concludeSnapshotScenario(model, mouseTargetRun(model, directory), "SNAPSHOT done " + directory);
    co_await concluded;
}

} // namespace app::verification
