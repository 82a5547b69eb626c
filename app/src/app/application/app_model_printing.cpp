/*
 * AppModel.printTerminal: the current terminal window's text as a TerminalPrinting job, shown
 * behind the print dialog on that window, or the refusal in a PromptSheet on it.
 */
#include "app/application/app_model.h"

#include "app/session/session_workspace.h"
#include "app/printing/terminal_printing.h"
#include "app/window/sheets/prompt_sheet.h"
#include "app/window/terminal_host_window.h"
#include "app/window/terminal_window_controller.h"

#include "kit/base/profile_error.h"

namespace app {

void AppModel::printTerminal()
{
    TerminalWindowController *controller = terminalController();
    QWidget *window = controller ? controller->window() : nullptr;
    // Printing is not offered over a sheet.
    if (!window || attachedSheet(window))
        return;
    const TerminalSession &session = controller->workspace().session();
    const std::string text = session.copy(true);
    std::unique_ptr<TerminalPrintOperation> job;
    try {
        // The engine answers empty text past 4 MiB, which must not print as a blank page.
        if (session.screen().copyGaveUp())
            TerminalPrinting::checkTextSize(TerminalPrinting::maximumTextBytes + 1);
        job = TerminalPrinting::operation(text, session.title());
    } catch (const kit::ProfileError &error) {
        auto *alert = new PromptSheet(window, SheetStyle::warning, "Unable to print terminal",
                                      error.errorDescription());
        alert->setDefaultButton(alert->addButton("OK", 0));
        alert->begin();
        return;
    }
    if (presentPrintJob)
        presentPrintJob(std::move(job), window);
    else
        TerminalPrintOperation::runModal(std::move(job), window);
}

} // namespace app
