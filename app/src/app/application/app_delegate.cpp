/*
 * The quit decision over the model's running sessions, the default alert (a PromptSheet made
 * application-modal and opened without a nested loop) and the clean-up before the process ends:
 * the sessions, the pending transfers' resume records, then the private agent.
 */
#include "app/application/app_delegate.h"

#include "app/application/app_model.h"
#include "app/session/session_workspace.h"
#include "app/session/session_shutdown.h"
#include "app/window/sheets/prompt_sheet.h"
#include "app/window/terminal_window_controller.h"

#include <QApplication>
#include <QPushButton>

#include <algorithm>
#include <vector>

namespace app {

namespace {

constexpr int disconnectAndQuit = 1000;

void askWithAlert(int running, std::function<void(bool)> answer)
{
    auto *sheet = new PromptSheet(nullptr, SheetStyle::warning, "Disconnect and quit Kestrune?",
                                  AppDelegate::quitInformativeText(running));
    // open() would make it window-modal, and it has no window: it is shown application-modal.
    sheet->setWindowModality(Qt::ApplicationModal);
    QPushButton *quit = sheet->addButton("Disconnect and Quit", disconnectAndQuit);
    sheet->addButton("Cancel", disconnectAndQuit + 1);
    sheet->setDefaultButton(quit);
    QObject::connect(sheet, &QDialog::finished, sheet,
                     [answer = std::move(answer)](int response) { answer(response == disconnectAndQuit); });
    sheet->show();
}

} // namespace

AppDelegate::AppDelegate(QObject *parent)
    : QObject(parent), confirmQuit(askWithAlert), terminate([] { QCoreApplication::quit(); })
{
}

std::string AppDelegate::quitInformativeText(int running)
{
    return std::to_string(running) + " active session(s) will close. Commands still running may stop.";
}

void AppDelegate::requestQuit()
{
    if (asking_)
        return;
    const std::vector<TerminalSession *> running =
        model ? model->runningSessions() : std::vector<TerminalSession *>();
    const bool warns = std::ranges::any_of(
        running, [](const TerminalSession *session) { return session->options().warnOnClose; });
    if (!warns || model->isTest()) {
        quitNow();
        return;
    }
    asking_ = true;
    confirmQuit(int(running.size()), [this](bool confirmed) {
        asking_ = false;
        if (confirmed)
            quitNow();
    });
}

void AppDelegate::reopen(bool hasVisibleWindows)
{
    if (!hasVisibleWindows && model)
        model->showConfiguration(false);
}

void AppDelegate::quitNow()
{
    finishQuitting();
    terminate();
}

void AppDelegate::finishQuitting()
{
    if (!model)
        return;
    std::vector<TerminalSession *> sessions;
    for (const auto &controller : model->terminalWindows())
        sessions.push_back(&controller->workspace().session());
    stopAndReapSessions(sessions);
    // Pending resume records: their stages and upload folders go with the application.
    for (const auto &controller : model->terminalWindows())
        controller->workspace().discardTransferResume();
    // Closes the guardian's lifeline: it stops its agent and removes the private folder.
    model->managedAgent().shutdown();
}

} // namespace app
