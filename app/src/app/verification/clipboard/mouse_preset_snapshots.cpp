/*
 * The "mouse-presets" snapshot suite: a session's button preset through Save, Load, a reload, an
 * archive, a Local Terminal, a live Cancel and Apply and a Restart that keeps what its session
 * ran with; then the selection page for each preset in both appearances with the window's frame
 * unchanged, and the routing check of each preset after its dark capture.
 */
#include "app/application/app_model.h"
#include "app/appearance/appearance.h"
#include "app/session/terminal_session.h"
#include "app/verification/clipboard/captured_restart.h"
#include "app/verification/clipboard/mouse_fixtures.h"
#include "app/verification/core/configuration_frame.h"
#include "app/verification/core/draft_options.h"
#include "app/verification/core/require.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/scenario_end.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/snapshot_passes.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/core/window_capture_routine.h"

#include "kit/base/tabled_enum.h"
#include "kit/records/connection_profile.h"
#include "kit/records/session_archive.h"

#include <QPointer>

#include <algorithm>
#include <cctype>
#include <memory>

namespace app::verification {

namespace {

using kit::MouseButtonPreset;

const std::string persistenceFailed = "Mouse Save/Load/reload/archive failed";

kit::ConnectionProfile sshProfile(std::string name, std::string host)
{
    return kit::ConnectionProfile(std::move(name), kit::ConnectionKind::ssh, std::move(host), std::nullopt,
                                  "", "", 9600);
}

kit::ConnectionProfile testProfile()
{
    kit::ConnectionProfile profile = sshProfile("Mouse presets", "mouse-presets.example.invalid");
    kit::TerminalOptions options = profile.terminalOptions();
    options.setMouseButtonPreset(MouseButtonPreset::xterm);
    profile.setTerminalOptions(options);
    return profile;
}

void setDraftPreset(AppModel &model, MouseButtonPreset preset)
{
    updateDraftOptions(model,
                       [preset](kit::TerminalOptions &options) { options.setMouseButtonPreset(preset); });
}

std::int64_t engineValue(const TerminalSession *session)
{
    return session ? session->options().value(kit::TerminalValue::mouse_is_xterm) : -1;
}

void saveLoadReloadArchive(AppModel &model, const kit::ConnectionProfile &profile)
{
    model.save(profile);
    model.setDraft(sshProfile("", ""));
    model.loadSelected();
    require(model.draft() == profile, persistenceFailed);
    {
        const AppModel reloaded;
        require(std::ranges::find(reloaded.connections(), profile) != reloaded.connections().end(),
                persistenceFailed);
    }
    const kit::SessionArchive archive =
        kit::SessionArchive::decode(kit::SessionArchive(model.connections()).encoded());
    require(archive.profiles() == model.connections(), persistenceFailed);
}

Task<> liveChangesAndRestart(AppModel &model)
{
    model.localTerminal();
    const QPointer<TerminalSession> started = model.session();
    require(engineValue(started) == 1, "Mouse Local Terminal lost preset");
    model.changeSettings();
    setDraftPreset(model, MouseButtonPreset::compromise);
    model.cancelConfiguration();
    require(engineValue(started) == 1, "Mouse Cancel changed preset");
    model.changeSettings();
    setDraftPreset(model, MouseButtonPreset::compromise);
    model.applySettings();
    require(model.session() == started && started->isRunning() && engineValue(started) == 0,
            "Mouse Apply replaced child or lost preset");

    setDraftPreset(model, MouseButtonPreset::windows);
    Task<TerminalSession *> restart = restartCaptured(
        model, started, mousePresetWait,
        [](const TerminalSession &restarted) { return engineValue(&restarted) == 0; },
        "Mouse Restart lost captured preset");
    co_await restart;
    printLine("PASS mouse preset Save/Load/reload/archive/Local Terminal/live Cancel/Apply/captured Restart");
}

std::string lowered(std::string_view text)
{
    std::string result(text);
    std::ranges::transform(result, result.begin(), [](unsigned char c) { return std::tolower(c); });
    return result;
}

// Each preset's selection page in both appearances, the window's existence and frame as they
// were before the first; the routing check after the dark one.
Task<> capturePresets(AppModel &model, const kit::ConnectionProfile &profile, const std::string &directory)
{
    makeSnapshotFolder(directory);
    model.showConfiguration(false);
    model.setCategory("Window/Selection");
    model.setDraft(profile);
    const ConfigurationFrame frame = ConfigurationFrame::of(model);
    for (const MouseButtonPreset preset :
         {MouseButtonPreset::windows, MouseButtonPreset::compromise, MouseButtonPreset::xterm}) {
        setDraftPreset(model, preset);
        for (const Appearance appearance : snapshotPasses) {
            setApplicationAppearance(appearance);
            Task<> capturing =
                capture(snapshotImagePath(directory, "mouse-" + lowered(kit::title(preset)), appearance),
                        model.configurationWindow(), false);
            co_await capturing;
            require(frame.unchanged(model), "Mouse picker resized Configuration");
        }
        Task<> routing = mousePresetRouting(model, model.draft().terminalOptions());
        co_await routing;
    }
}

Task<> mousePresetRun(AppModel &model, std::string directory)
{
    const kit::ConnectionProfile profile = testProfile();
    saveLoadReloadArchive(model, profile);
    Task<> live = liveChangesAndRestart(model);
    co_await live;
    Task<> captures = capturePresets(model, profile, directory);
    co_await captures;
}

} // namespace

Task<> mousePresetSnapshots(AppModel &model, const std::string &directory, bool)
{
    co_await concludeSnapshotScenario(model, mousePresetRun(model, directory), "SNAPSHOT done " + directory);
}

} // namespace app::verification
