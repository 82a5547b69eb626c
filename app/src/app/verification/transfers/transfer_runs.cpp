/*
 * The launch, the finish wait and the readers of a scenario's transfer (transfer_runs.h).
 */
#include "app/verification/transfers/transfer_runs.h"

#include "app/application/app_model.h"
#include "app/filetransfer/file_transfer_controller.h"
#include "app/session/session_workspace.h"
#include "app/session/terminal_session.h"
#include "app/tasks/task_sleeps.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/sheet_buttons.h"
#include "app/verification/transfers/transfer_cleanup.h"
#include "app/window/sheets/authentication_prompt_presenter.h"
#include "app/window/sheets/ssh_verification_prompt_presenter.h"
#include "app/window/terminal_window_controller.h"

#include "kit/base/profile_error.h"
#include "kit/transfer/file_transfer_request.h"

#include <QLineEdit>
#include <QPointer>
#include <QString>

#include <algorithm>
#include <vector>

namespace app::verification {

namespace {

void answerVerification(TerminalWindowController &controller, std::size_t button)
{
    if (PromptSheet *sheet = controller.verificationPrompts().alert())
        pressSheetButton(*sheet, button);
}

bool anyFilled(const std::vector<QPointer<QLineEdit>> &fields)
{
    return std::any_of(fields.begin(), fields.end(),
                       [](const QPointer<QLineEdit> &field) { return field && !field->text().isEmpty(); });
}

void answerAuthentication(TerminalWindowController &controller, const TerminalSession &session,
                          const TransferWait &wait)
{
    AuthenticationPromptPresenter &prompts = controller.authenticationPrompts();
    PromptSheet *sheet = prompts.alert();
    if (!sheet || !wait.authentication)
        return;
    const std::optional<AuthenticationReply> reply =
        wait.authentication(session.nativeRequests().authenticationRequest());
    if (!reply)
        return;
    // The presenter lets go of its fields when the sheet ends; these are the ones answered.
    const std::vector<QPointer<QLineEdit>> fields = prompts.fields();
    if (reply->fieldText)
        for (const QPointer<QLineEdit> &field : fields)
            if (field)
                field->setText(QString::fromStdString(*reply->fieldText));
    pressSheetButton(*sheet, reply->button);
    if (!wait.fieldsLeftFilled.empty() && anyFilled(fields))
        throw kit::ProfileError(wait.fieldsLeftFilled);
}

bool hasChild(const TerminalSession *session) { return session && session->hasChildProcess(); }

} // namespace

std::string withDetail(std::string sentence, TimeoutDetail detail, const TerminalSession &session)
{
    switch (detail) {
    case TimeoutDetail::none: return sentence;
    case TimeoutDetail::eventLog: return sentence + session.eventLog().text();
    case TimeoutDetail::terminalText: return sentence + session.copy(true);
    case TimeoutDetail::eventLogAndText:
        return sentence + session.eventLog().text() + " " + session.copy(true);
    }
    return sentence;
}

TerminalWindowController &launchTransfer(AppModel &model, const kit::FileTransferRequest &request,
                                         std::string_view failure, bool preferConnectionError)
{
    const bool started = model.startTransfer(request, nullptr);
    if (TerminalWindowController *controller = model.terminalController(); started && controller)
        return *controller;
    if (preferConnectionError && model.connectionError())
        throw kit::ProfileError(*model.connectionError());
    throw kit::ProfileError(std::string(failure));
}

AuthenticationAnswer continueAsIs()
{
    return [](const kit::SSHAuthenticationRequest *) { return AuthenticationReply{}; };
}

AuthenticationAnswer continueEmpty()
{
    return [](const kit::SSHAuthenticationRequest *) { return AuthenticationReply{std::string(), 0}; };
}

Task<> waitForTransferEnd(TerminalWindowController &controller, TransferWait wait, WaitSleep sleep)
{
    if (!sleep)
        sleep = sleepFor;
    // The session is guarded: a restart destroys the one it replaces.
    QPointer<TerminalSession> watched = &controller.workspace().session();
    const auto session = [&]() -> TerminalSession * {
        if (wait.rereadSession)
            watched = &controller.workspace().session();
        return watched.data();
    };
    bool reached = false;
    for (int round = 0; round < wait.rounds.rounds && !reached; ++round) {
        TerminalSession *current = session();
        if (!hasChild(current))
            continue;
        answerVerification(controller, wait.verificationButton);
        answerAuthentication(controller, *current, wait);
        reached = wait.until && wait.until();
        if (reached)
            continue;
        Task<> pause = sleep(wait.rounds.step);
        co_await pause;
    }
    if (TerminalSession *current = session(); !reached && hasChild(current)) {
        const std::string sentence = withDetail(wait.timeout, wait.detail, *current);
        if (wait.stopOnTimeout)
            current->stop();
        throw kit::ProfileError(sentence);
    }
    if (wait.settle.count() > 0) {
        Task<> settle = sleep(wait.settle);
        co_await settle;
    }
}

Task<std::optional<std::filesystem::path>> stageAtHostKeyPause(TerminalWindowController &controller,
                                                               std::filesystem::path dataFolder)
{
    const auto asking = [&controller] { return controller.verificationPrompts().alert() != nullptr; };
    Task<bool> paused = waitBounded({500, std::chrono::milliseconds(20)}, [&] {
        return asking() || !controller.workspace().session().hasChildProcess();
    });
    co_await paused;
    co_return asking() ? firstStageIn(dataFolder) : std::nullopt;
}

Task<> waitUntilSeen(TerminalWindowController &controller, TransferWait wait, std::function<bool()> seen)
{
    bool observed = false;
    const std::string timeout = wait.timeout;
    wait.until = [&] { return observed = seen(); };
    Task<> watched = waitForTransferEnd(controller, std::move(wait));
    co_await watched;
    if (!observed) {
        controller.workspace().session().stop();
        throw kit::ProfileError(timeout);
    }
}

TransferWait stoppingWait(BoundedWait rounds, std::string timeout, bool trust)
{
    TransferWait wait;
    wait.rounds = rounds;
    wait.timeout = std::move(timeout);
    wait.verificationButton = trust ? connectOnceButton : cancelButton;
    wait.stopOnTimeout = true;
    wait.settle = std::chrono::milliseconds(0);
    return wait;
}

std::optional<std::string> transferMessage(const AppModel &model)
{
    const FileTransferController *transfers = model.transferController();
    return transfers ? std::optional(transfers->model().message()) : std::nullopt;
}

void printPass(std::string_view sentence) { printLine("PASS " + std::string(sentence)); }

std::size_t countText(std::string_view text, std::string_view part)
{
    std::size_t count = 0;
    if (part.empty())
        return count;
    for (std::size_t at = text.find(part); at != std::string_view::npos;
         at = text.find(part, at + part.size()))
        ++count;
    return count;
}

std::string terminalText(const TerminalWindowController &controller)
{
    return controller.workspace().session().copy(true);
}

std::string eventLogText(const TerminalWindowController &controller)
{
    return controller.workspace().session().eventLog().text();
}

} // namespace app::verification
