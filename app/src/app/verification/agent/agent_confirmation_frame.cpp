/*
 * The "agent-confirmation" frame (agent_confirmation_frame.h).
 */
#include "app/verification/agent/agent_confirmation_frame.h"

#include "app/agent/agent_confirmation.h"
#include "app/agent/managed_agent.h"
#include "app/application/app_model.h"
#include "app/session/session_workspace.h"
#include "app/session/terminal_screen_view.h"
#include "app/session/terminal_session.h"
#include "app/tasks/bounded_wait.h"
#include "app/tasks/task_sleeps.h"
#include "app/verification/agent/agent_fixture_files.h"
#include "app/verification/agent/agent_scenario_frame.h"
#include "app/verification/core/require.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/sheet_buttons.h"
#include "app/window/sheets/authentication_prompt_presenter.h"
#include "app/window/sheets/prompt_sheet.h"
#include "app/window/terminal_window_controller.h"

#include "kit/base/profile_error.h"

#include <QLineEdit>

namespace app::verification {

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr int promptRounds = 600;
constexpr auto promptStep = 20ms;
constexpr BoundedWait replyWait{100, 20ms};
// Continue on a credential sheet.
constexpr std::size_t credentialContinue = 0;

constexpr char noConfirmation[] = "Native agent confirmation did not arrive";
constexpr char unexpectedPrompt[] = "Unexpected forwarding credential prompt";

void printFixtureState(const AppModel &model)
{
    const TerminalWindowController *controller = model.terminalController();
    if (!controller)
        return;
    const TerminalSession &session = controller->workspace().session();
    printLine("FIXTURE STATE " + session.state() + " " + session.eventLog().text() + " " +
              session.screen().copy(true));
}

// A credential sheet on the watched window is answered only when its request stays local.
void answerLocalPrompt(TerminalWindowController &terminal)
{
    PromptSheet *sheet = terminal.authenticationPrompts().alert();
    if (!sheet)
        return;
    const kit::SSHAuthenticationRequest *request =
        terminal.workspace().session().nativeRequests().authenticationRequest();
    require(request && !request->toServer && !request->fromServer, unexpectedPrompt);
    for (const QPointer<QLineEdit> &field : terminal.authenticationPrompts().fields())
        if (field)
            field->setText(QString());
    pressSheetButton(*sheet, credentialContinue);
}

} // namespace

Task<> runConfirmationScenario(AppModel &model, Task<> scenario)
{
    try {
        co_await scenario;
    } catch (const std::exception &error) {
        printFixtureState(model);
        failAgentScenario(model, agentScenarioFailure, AppModel::errorDescription(error));
    }
}

bool confirmationShown(const ManagedAgent &agent)
{
    return agent.confirmation() && agent.confirmation()->sheet();
}

Task<QPointer<PromptSheet>> confirmationPrompt(const ManagedAgent &agent, QPointer<PromptSheet> after,
                                               QPointer<TerminalWindowController> terminal)
{
    for (int round = 0; round < promptRounds; ++round) {
        if (terminal)
            answerLocalPrompt(*terminal);
        PromptSheet *shown = agent.confirmation() ? agent.confirmation()->sheet() : nullptr;
        if (shown && shown != after.data())
            co_return QPointer<PromptSheet>(shown);
        Task<> pause = sleepFor(promptStep);
        co_await pause;
    }
    throw kit::ProfileError(noConfirmation);
}

Task<std::string> signMessage(const ConfirmationRun &run, const fs::path &socket)
{
    return signThroughAgent(run.signer, run.message, socket);
}

fs::path replyOf(const fs::path &request)
{
    fs::path reply = request;
    return reply.replace_extension(".reply");
}

Task<> requireRefusedUnseen(const ManagedAgent &agent, fs::path request, const char *failure)
{
    const fs::path reply = replyOf(request);
    Task<bool> written = waitBounded(replyWait, [&reply] { return onDisk(reply); });
    co_await written;
    // The sheet first: one showing the request is why no reply came.
    require(!confirmationShown(agent), failure);
    require(readKeyFiles({reply}).front() == "0", failure);
}

void replaceFile(const fs::path &path, std::string_view bytes)
{
    fs::remove(path);
    writeNewFile(path, bytes);
}

} // namespace app::verification
