/*
 * The "local-mode-extras" snapshot suite: the local modes at the edges of the configuration
 * workflow. An Open of a serial profile on a missing device keeps them and the helper's
 * diagnostic; saved as Default Settings they reach a new model's draft; and the configuration
 * window editing a Local Terminal that inherited them live is captured in both appearances
 * with its frame unchanged and still reconfiguring.
 */
#include "app/application/app_model.h"
#include "app/session/terminal_session.h"
#include "app/verification/core/require.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/scenario_end.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/snapshot_passes.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/core/window_capture_routine.h"
#include "app/verification/terminalinput/local_modes.h"

#include "kit/records/connection_profile.h"

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <optional>

namespace app::verification {

namespace {

constexpr char missingModesDevice[] = "/dev/cu.kestrune-local-modes-missing";
// The device's name as the helper's diagnostic names it, whatever its wording.
constexpr char missingModesDeviceName[] = "kestrune-local-modes-missing";

kit::ConnectionProfile openModesProfile()
{
    kit::ConnectionProfile profile("Open modes", kit::ConnectionKind::serial, missingModesDevice,
                                   std::nullopt, "", "", 9600);
    profile.closeOnExit = kit::CloseOnExit::never;
    profile.setTerminalOptions(fixtureLocalModes());
    return profile;
}

Task<> openKeepsModes(AppModel &model, const kit::ConnectionProfile &profile)
{
    const bool opened = model.connect(profile);
    const QPointer<TerminalSession> session = model.session();
    require(opened && session && session->options() == profile.terminalOptions(), "Open lost local modes");
    Task<> ended = mousePresetWait(*session);
    co_await ended;
    require(containsText(engineText(session), missingModesDeviceName), "Open lost serial failure");
}

void defaultSettingsKeepModes(AppModel &model, const kit::ConnectionProfile &profile)
{
    model.setDraft(profile);
    model.setSavedName("Default Settings");
    model.saveDraft();
    const AppModel reloaded;
    require(reloaded.draft().terminalOptions() == profile.terminalOptions(),
            "Default Settings lost local modes");
}

std::optional<QRect> configurationFrame(const AppModel &model)
{
    const QWidget *window = model.configurationWindow();
    return window ? std::optional<QRect>(window->frameGeometry()) : std::nullopt;
}

// Change Settings of a running Local Terminal, the Terminal page captured light then dark.
Task<> captureLiveModes(AppModel &model, const std::string &directory)
{
    model.localTerminal();
    const QPointer<TerminalSession> live = model.session();
    require(live, "Missing local settings session");
    model.changeSettings();
    const std::optional<QRect> frame = configurationFrame(model);
    for (const Appearance appearance : snapshotPasses) {
        setApplicationAppearance(appearance);
        Task<> captured = capture(snapshotImagePath(directory, "local-modes-live", appearance),
                                  model.configurationWindow(), true);
        co_await captured;
        require(model.isReconfiguring() && configurationFrame(model) == frame,
                "Live local modes resized Configuration");
    }
    model.cancelConfiguration();
    require(live, "Missing local settings session");
    live->stop();
    Task<> ended = mousePresetWait(*live);
    co_await ended;
}

Task<> localModeExtraStages(AppModel &model, std::string directory)
{
    makeSnapshotFolder(directory);
    const kit::ConnectionProfile profile = openModesProfile();
    Task<> opened = openKeepsModes(model, profile);
    co_await opened;
    defaultSettingsKeepModes(model, profile);
    Task<> live = captureLiveModes(model, directory);
    co_await live;
    printLine("PASS Open retains options/error; Default Settings restores modes; live controls captured "
              "without resizing");
    model.disconnectAll();
}

} // namespace

Task<> localModeExtras(AppModel &model, const std::string &directory, bool)
{
    Task<> stages = localModeExtraStages(model, directory);
    co_await concludeSnapshotScenario(model, std::move(stages), "SNAPSHOT done " + directory);
}

} // namespace app::verification
