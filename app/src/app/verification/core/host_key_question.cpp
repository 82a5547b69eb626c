/*
 * The fixture launch and the host-key question (host_key_question.h).
 */
#include "app/verification/core/host_key_question.h"

#include "app/application/app_model.h"
#include "app/session/session_workspace.h"
#include "app/session/terminal_session.h"
#include "app/verification/core/require.h"
#include "app/window/sheets/ssh_verification_prompt_presenter.h"
#include "app/window/terminal_window_controller.h"

#include "kit/channel/ssh_host_key_request.h"

namespace app::verification {

namespace {

using namespace std::chrono_literals;

constexpr BoundedWait questionRounds{300, 20ms};

} // namespace

TerminalWindowController &launchFixtureSession(AppModel &model, const kit::ConnectionProfile &profile,
                                               std::string_view failed)
{
    const bool started = model.connect(profile, nullptr);
    TerminalWindowController *window = model.terminalController();
    require(started && window, failed);
    return *window;
}

bool HostKeyQuestion::asksAbout(std::string_view algorithm) const
{
    return alert && request && request->algorithm.find(algorithm) != std::string::npos;
}

HostKeyQuestion hostKeyQuestion(TerminalWindowController &window)
{
    return {window.verificationPrompts().alert(),
            window.workspace().session().nativeRequests().hostKeyRequest()};
}

Task<HostKeyQuestion> awaitHostKeyQuestion(TerminalWindowController &window, WaitSleep sleep)
{
    Task<bool> asked = waitBounded(
        questionRounds,
        [&window] {
            const HostKeyQuestion question = hostKeyQuestion(window);
            return question.alert && question.request;
        },
        std::move(sleep));
    co_await asked;
    co_return hostKeyQuestion(window);
}

} // namespace app::verification
