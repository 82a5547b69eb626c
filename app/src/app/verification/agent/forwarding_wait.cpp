/*
 * forwardingWait (forwarding_wait.h).
 */
#include "app/verification/agent/forwarding_wait.h"

#include "app/session/session_workspace.h"
#include "app/session/terminal_session.h"
#include "app/tasks/task_sleeps.h"
#include "app/verification/core/require.h"
#include "app/verification/core/ssh_session_wait.h"
#include "app/window/sheets/ssh_verification_prompt_presenter.h"
#include "app/window/terminal_window_controller.h"

#include <QPointer>

namespace app::verification {

using namespace std::chrono_literals;

const BoundedWait forwardingRounds{500, 20ms};

namespace {

bool settled(const TerminalSession &session, const std::optional<std::string> &marker, bool ended)
{
    if (marker && session.copy(true).find(*marker) == std::string::npos)
        return false;
    return !ended || (!session.hasChildProcess() && !session.isRunning());
}

} // namespace

Task<> forwardingWait(TerminalWindowController &window, std::optional<std::string> marker, bool ended,
                      WaitSleep sleep)
{
    if (!sleep)
        sleep = sleepFor;
    const QPointer<TerminalSession> session(&window.workspace().session());
    for (int round = 0; round < forwardingRounds.rounds && session; ++round) {
        require(!session->nativeRequests().hostKeyRequest() && !window.verificationPrompts().alert(),
                forwardingTrustRequested);
        answerLocalQuestion(window, forwardingCredentialPrompt);
        if (settled(*session, marker, ended))
            co_return;
        Task<> pause = sleep(forwardingRounds.step);
        co_await pause;
    }
    throw kit::ProfileError(forwardingNotSettled + (session ? sessionDiagnostics(*session) : std::string()));
}

} // namespace app::verification
