/*
 * pinWait (host_key_pin_wait.h).
 */
#include "app/verification/hostkeys/host_key_pin_wait.h"

#include "app/session/session_workspace.h"
#include "app/session/terminal_session.h"
#include "app/tasks/task_sleeps.h"
#include "app/verification/core/require.h"
#include "app/verification/core/ssh_session_wait.h"
#include "app/window/sheets/ssh_verification_prompt_presenter.h"
#include "app/window/terminal_window_controller.h"

namespace app::verification {

namespace {

void refuseTrustPrompt(TerminalWindowController &controller, const TerminalSession &session)
{
    require(!controller.verificationPrompts().alert() && !session.nativeRequests().hostKeyRequest(),
            pinTrustPrompt);
}

bool settled(const TerminalSession &session, bool console)
{
    if (console)
        return session.copy(true).find("lurne>") != std::string::npos;
    return !session.hasChildProcess() && !session.isRunning();
}

} // namespace

Task<> pinWait(TerminalWindowController &controller, bool console, WaitSleep sleep)
{
    if (!sleep)
        sleep = sleepFor;
    TerminalSession &session = controller.workspace().session();
    for (int round = 0; round < sshSessionRounds.rounds; ++round) {
        refuseTrustPrompt(controller, session);
        answerLocalQuestion(controller, pinCredentialRequest);
        if (settled(session, console))
            co_return;
        Task<> pause = sleep(sshSessionRounds.step);
        co_await pause;
    }
    throw kit::ProfileError(pinNotSettled + session.state() + " " + session.copy(true));
}

} // namespace app::verification
