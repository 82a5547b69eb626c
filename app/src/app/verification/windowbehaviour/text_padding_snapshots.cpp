/*
 * The "text-padding" snapshots (textPaddingSnapshots in core/suite_entries.h): 16 pt padding with
 * the sunken edge on the Window/Appearance page of a reset draft and in a Local Terminal with
 * those options, each on the 2x display, light then dark. Nothing is checked: the pictures and
 * their layout reports are the result. A window that cannot be placed ends the run with the
 * error's value alone on its line.
 */
#include "app/application/app_model.h"
#include "app/appearance/appearance.h"
#include "app/session/terminal_session.h"
#include "app/verification/core/draft_options.h"
#include "app/verification/core/error_value.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/snapshot_passes.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/core/window_capture_routine.h"
#include "app/verification/windowbehaviour/two_x_placement.h"
#include "app/window/terminal_host_window.h"
#include "app/window/terminal_window_controller.h"

#include "kit/base/profile_error.h"

#include <chrono>
#include <string>
#include <string_view>

namespace app::verification {

namespace {

using namespace std::chrono_literals;

constexpr auto paddedSettle = 250ms;
constexpr std::string_view fedLine = "Sunken-edge border with 16 pt text padding\r\n";

// On the 2x display, or the run ends with the placement error's value.
Task<> placeOrEnd(QWidget *window)
{
    try {
        Task<> placing = placeOnRetina(window);
        co_await placing;
        co_return;
    } catch (const kit::ProfileError &error) {
        printLine(errorValueText(error));
    }
    endRun(1);
}

void padDraft(AppModel &model)
{
    updateDraftOptions(model, [](kit::TerminalOptions &options) { options.textPadding = 16; });
    updateDraftOptions(model, [](kit::TerminalOptions &options) { options.sunkenEdge = true; });
}

Task<> paddingAppearance(AppModel &model, std::string directory, Appearance appearance)
{
    setApplicationAppearance(appearance);
    model.showConfiguration(true);
    model.setCategory("Window/Appearance");
    padDraft(model);
    Task<> placingSettings = placeOrEnd(model.configurationWindow());
    co_await placingSettings;
    Task<> settled = pause(paddedSettle);
    co_await settled;
    Task<> settings =
        capture(snapshotImagePath(directory, "text-padding", appearance), model.configurationWindow(), true);
    co_await settings;

    model.localTerminal();
    QWidget *terminal = model.terminalController() ? model.terminalController()->window() : nullptr;
    Task<> placingTerminal = placeOrEnd(terminal);
    co_await placingTerminal;
    if (TerminalSession *session = model.session())
        session->feed(fedLine);
    Task<> shown = pause(paddedSettle);
    co_await shown;
    Task<> window =
        capture(snapshotImagePath(directory, "text-padding-terminal", appearance), terminal, true);
    co_await window;
    model.disconnectAll();
}

} // namespace

Task<> textPaddingSnapshots(AppModel &model, const std::string &directory, bool)
{
    Task<> passes = runAppearancePasses(directory, [&model, directory](Appearance appearance) {
        return paddingAppearance(model, directory, appearance);
    });
    co_await passes;
}

} // namespace app::verification
