/*
 * sshSessionWait (ssh_session_wait.h).
 */
#include "app/verification/core/ssh_session_wait.h"

#include "app/session/session_workspace.h"
#include "app/session/terminal_session.h"
#include "app/tasks/task_sleeps.h"
#include "app/verification/core/sheet_buttons.h"
#include "app/window/sheets/authentication_prompt_presenter.h"
#include "app/window/sheets/ssh_verification_prompt_presenter.h"
#include "app/verification/core/selftest_support.h"
#include "app/window/terminal_window_controller.h"

#include "kit/base/profile_error.h"
#include "kit/channel/ssh_host_key_request.h"

#include <QLineEdit>

#include <algorithm>

namespace app::verification {

using namespace std::chrono_literals;

const BoundedWait sshSessionRounds{400, 20ms};

namespace {

constexpr BoundedWait fixtureShellRounds{200, 20ms};

// A host key or algorithm warning is accepted for this connection only: "Connect Once" or
// "Continue Once", the sheet's second button.
void acceptVerificationSheet(TerminalWindowController &controller)
{
    if (PromptSheet *sheet = controller.verificationPrompts().alert())
        pressSheetButton(*sheet, 1);
}

bool loggedIn(const TerminalSession &session)
{
    const auto &events = session.eventLog().events();
    return std::any_of(events.begin(), events.end(), [](const kit::SessionEvent &event) {
        return event.message.find("Access granted") != std::string::npos;
    });
}

bool ready(const TerminalSession &session, const std::optional<std::string> &output, bool ended)
{
    if (!loggedIn(session))
        return false;
    if (output && session.copy(true).find(*output) == std::string::npos)
        return false;
    return !ended || (!session.hasChildProcess() && !session.isRunning());
}

} // namespace

void continueWithEmptyFields(TerminalWindowController &controller)
{
    AuthenticationPromptPresenter &prompts = controller.authenticationPrompts();
    PromptSheet *sheet = prompts.alert();
    if (!sheet)
        return;
    for (const QPointer<QLineEdit> &field : prompts.fields())
        if (field)
            field->clear();
    pressSheetButton(*sheet, 0);
}

void answerLocalQuestion(TerminalWindowController &controller, std::string_view unexpected)
{
    const AuthenticationPromptPresenter &prompts = controller.authenticationPrompts();
    if (!prompts.alert())
        return;
    const auto &request = prompts.request();
    if (!request || request->toServer || request->fromServer)
        throw kit::ProfileError(std::string(unexpected));
    continueWithEmptyFields(controller);
}

bool loggedExactly(const TerminalSession &session, std::string_view message)
{
    const auto &events = session.eventLog().events();
    return std::any_of(events.begin(), events.end(),
                       [message](const kit::SessionEvent &event) { return event.message == message; });
}

bool loggedAccessGranted(const TerminalSession &session) { return loggedExactly(session, "Access granted"); }

bool loggedShellStarted(const TerminalSession &session)
{
    return loggedExactly(session, "Started a shell/command");
}

bool showsFingerprint(const TerminalSession *session, std::string_view fingerprint)
{
    const kit::SSHHostKeyRequest *request = session ? session->nativeRequests().hostKeyRequest() : nullptr;
    return request && std::any_of(request->items.begin(), request->items.end(),
                                  [fingerprint](const kit::SSHDialogItem &item) {
                                      return item.text.find(fingerprint) != std::string::npos;
                                  });
}

Task<> continueToFixtureShell(QPointer<TerminalWindowController> controller,
                              QPointer<TerminalSession> session, std::string command, std::string missing,
                              WaitSleep sleep)
{
    const auto wait = [&sleep](std::function<bool()> condition) {
        return waitBounded(fixtureShellRounds, std::move(condition), sleep);
    };
    Task<bool> granted = wait([session] { return session && loggedAccessGranted(*session); });
    co_await granted;
    Task<bool> asked =
        wait([controller] { return controller && controller->authenticationPrompts().alert(); });
    co_await asked;
    if (!controller || !controller->authenticationPrompts().alert())
        throw kit::ProfileError(missing);
    answerLocalQuestion(*controller, missing);
    Task<bool> prompted =
        wait([session] { return engineText(session).find(fixtureShellPrompt) != std::string::npos; });
    co_await prompted;
    if (session)
        session->input(command);
}

std::string sessionDiagnostics(const TerminalSession &session)
{
    return session.state() + " " + session.eventLog().text() + " " + session.copy(true);
}

Task<> sshSessionWait(TerminalWindowController &controller, std::optional<std::string> output, bool ended,
                      WaitSleep sleep)
{
    if (!sleep)
        sleep = sleepFor;
    for (int round = 0; round < sshSessionRounds.rounds; ++round) {
        acceptVerificationSheet(controller);
        answerLocalQuestion(controller, unexpectedCredentialPrompt);
        // Read afresh each round: a restart puts a new session into the workspace.
        if (ready(controller.workspace().session(), output, ended))
            co_return;
        Task<> pause = sleep(sshSessionRounds.step);
        co_await pause;
    }
    throw kit::ProfileError(sessionNotReady + sessionDiagnostics(controller.workspace().session()));
}

} // namespace app::verification
