/*
 * The launch, the finish wait and the readers of a scenario's transfer (transfer_runs.h).
 */
#include "app/verification/transfers/transfer_runs.h"

#include "app/application/app_model.h"
#include "app/session/session_workspace.h"
#include "app/session/terminal_session.h"
#include "app/tasks/task_sleeps.h"
#include "app/verification/core/sheet_buttons.h"
#include "app/window/sheets/authentication_prompt_presenter.h"
#include "app/window/sheets/ssh_verification_prompt_presenter.h"
#include "app/window/terminal_window_controller.h"

#include "kit/base/profile_error.h"
#include "kit/transfer/file_transfer_request.h"

#include <QLineEdit>
#include <QPointer>
#include <QString>

namespace app::verification {

namespace {

void answerVerification(TerminalWindowController &controller, std::size_t button)
{
    if (PromptSheet *sheet = controller.verificationPrompts().alert())
        pressSheetButton(*sheet, button);
}

void answerAuthentication(TerminalWindowController &controller, const TerminalSession &session,
                          const AuthenticationAnswer &answer)
{
    AuthenticationPromptPresenter &prompts = controller.authenticationPrompts();
    PromptSheet *sheet = prompts.alert();
    if (!sheet || !answer)
        return;
    const std::optional<AuthenticationReply> reply = answer(session.nativeRequests().authenticationRequest());
    if (!reply)
        return;
    if (reply->fieldText)
        for (const QPointer<QLineEdit> &field : prompts.fields())
            if (field)
                field->setText(QString::fromStdString(*reply->fieldText));
    pressSheetButton(*sheet, reply->button);
}

bool hasChild(const TerminalSession *session) { return session && session->hasChildProcess(); }

std::string timeoutSentence(const TransferWait &wait, const TerminalSession &session)
{
    switch (wait.detail) {
    case TimeoutDetail::none: return wait.timeout;
    case TimeoutDetail::eventLog: return wait.timeout + session.eventLog().text();
    case TimeoutDetail::terminalText: return wait.timeout + session.copy(true);
    }
    return wait.timeout;
}

} // namespace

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
    for (int round = 0; round < wait.rounds.rounds; ++round) {
        TerminalSession *current = session();
        if (!hasChild(current))
            continue;
        answerVerification(controller, wait.verificationButton);
        answerAuthentication(controller, *current, wait.authentication);
        Task<> pause = sleep(wait.rounds.step);
        co_await pause;
    }
    if (TerminalSession *current = session(); hasChild(current)) {
        const std::string sentence = timeoutSentence(wait, *current);
        if (wait.stopOnTimeout)
            current->stop();
        throw kit::ProfileError(sentence);
    }
    if (wait.settle.count() > 0) {
        Task<> settle = sleep(wait.settle);
        co_await settle;
    }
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
