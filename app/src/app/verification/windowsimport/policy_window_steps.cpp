/*
 * The imported resize-policy checks' shared steps (policy_window_steps.h).
 */
#include "app/verification/windowsimport/policy_window_steps.h"

#include "app/application/app_model.h"
#include "app/canvas/terminal_canvas.h"
#include "app/session/terminal_session.h"
#include "app/verification/core/draft_options.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/window_steps.h"
#include "app/window/terminal_host_window.h"
#include "app/window/terminal_window_controller.h"

namespace app::verification {

using namespace std::chrono_literals;

RegistrySection lockSizeSection(std::string name, std::uint32_t lockSize)
{
    return {sessionSectionPath(name),
            {{"Protocol", std::string("serial")},
             {"SerialLine", std::string("COM7")},
             {"LockSize", lockSize},
             {"TermWidth", 80u},
             {"TermHeight", 24u}}};
}

void saveTitleThenLoadOver(AppModel &model, std::string title, kit::TerminalResizePolicy unsaved)
{
    updateDraftOptions(model, [&title](kit::TerminalOptions &options) { options.windowTitle = title; });
    model.saveDraft();
    updateDraftOptions(model, [unsaved](kit::TerminalOptions &options) { options.resizePolicy = unsaved; });
    model.loadSelected();
}

CurrentTerminal currentTerminal(const AppModel &model)
{
    TerminalWindowController *controller = model.terminalController();
    return {model.session(), controller, controller ? controller->window() : nullptr};
}

bool edgeResizeStyleIs(const TerminalHostWindow &window, bool locked)
{
    return window.isResizable() == !locked && window.canZoom() == !locked;
}

double drawnFontSize(const TerminalCanvas &canvas) { return canvas.regularFont().pixelSize(); }

Task<> resizeAndSettle(QPointer<QWidget> window, QSize frame)
{
    if (!window)
        co_return;
    resizeWindowFrame(*window, frame);
    Task<> settling = pause(150ms);
    co_await settling;
    if (window)
        layoutContent(*window);
}

} // namespace app::verification
