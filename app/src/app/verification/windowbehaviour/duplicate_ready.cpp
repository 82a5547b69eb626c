/*
 * duplicateReady (duplicate_ready.h).
 */
#include "app/verification/windowbehaviour/duplicate_ready.h"

#include "app/session/session_workspace.h"
#include "app/session/terminal_session.h"
#include "app/tasks/task_sleeps.h"
#include "app/verification/core/sheet_buttons.h"
#include "app/verification/core/ssh_session_wait.h"
#include "app/window/sheets/authentication_prompt_presenter.h"
#include "app/window/sheets/ssh_verification_prompt_presenter.h"
#include "app/window/terminal_window_controller.h"

#include "kit/base/profile_error.h"

#include <QPointer>

namespace app::verification {

namespace {

constexpr char duplicateConsolePrompt[] = "lurne>";
// "Connect Once" on a host-key sheet, "Continue Once" on a warning; the first is "Cancel".
constexpr std::size_t onceOnlyButton = 1;

bool duplicateSessionReady(const TerminalSession &session, bool console)
{
    if (console)
        return session.copy(true).find(duplicateConsolePrompt) != std::string::npos;
    return loggedShellStarted(session);
}

ShownSheets sheetsShownIn(TerminalWindowController &controller, const TerminalSession &session,
                          const std::string &fingerprint)
{
    const SSHVerificationPromptPresenter &verification = controller.verificationPrompts();
    return {verification.alert() != nullptr, verification.isAlgorithmWarning(),
            showsFingerprint(&session, fingerprint), controller.authenticationPrompts().alert() != nullptr};
}

void answerSheets(TerminalWindowController &controller, const ReadinessAnswer &answer)
{
    if (answer.verification != VerificationAnswer::none)
        if (PromptSheet *sheet = controller.verificationPrompts().alert())
            pressSheetButton(*sheet, onceOnlyButton);
    if (answer.continueWithEmptyFields)
        continueWithEmptyFields(controller);
}

} // namespace

ReadinessAnswer readinessAnswer(const ShownSheets &shown)
{
    ReadinessAnswer answer;
    if (shown.verification && shown.algorithmWarning)
        answer.verification = VerificationAnswer::continueOnce;
    else if (shown.verification && shown.fixtureFingerprint)
        answer.verification = VerificationAnswer::connectOnce;
    answer.continueWithEmptyFields = shown.authentication;
    return answer;
}

Task<> duplicateReady(TerminalWindowController &controller, bool console, std::string fingerprint,
                      WaitSleep sleep)
{
    if (!sleep)
        sleep = sleepFor;
    // Both may go while the wait pauses: a closed window takes its session with it.
    const QPointer<TerminalWindowController> window = &controller;
    const QPointer<TerminalSession> session = &controller.workspace().session();
    for (int attempt = 0; attempt < sshSessionRounds.rounds; ++attempt) {
        if (!session || !session->hasChildProcess())
            continue;
        if (duplicateSessionReady(*session, console))
            co_return;
        if (window)
            answerSheets(*window, readinessAnswer(sheetsShownIn(*window, *session, fingerprint)));
        Task<> pause = sleep(sshSessionRounds.step);
        co_await pause;
    }
    throw kit::ProfileError(duplicateNotReady + (session ? session->eventLog().text() : std::string()));
}

} // namespace app::verification
