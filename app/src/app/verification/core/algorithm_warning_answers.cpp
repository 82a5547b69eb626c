/*
 * The weak-algorithm warning's sheet and answers (algorithm_warning_answers.h).
 */
#include "app/verification/core/algorithm_warning_answers.h"

#include "app/session/session_workspace.h"
#include "app/session/terminal_session.h"
#include "app/tasks/task_sleeps.h"
#include "app/verification/core/require.h"
#include "app/verification/core/script_fixture.h"
#include "app/verification/core/sheet_buttons.h"
#include "app/window/sheets/prompt_sheet.h"
#include "app/window/sheets/ssh_verification_prompt_presenter.h"
#include "app/window/terminal_window_controller.h"

#include "kit/channel/ssh_algorithm_warning.h"

#include <QPushButton>

#include <chrono>
#include <cstdint>
#include <set>

namespace app::verification {

namespace {

using namespace std::chrono_literals;

constexpr BoundedWait answerRounds{600, 20ms};
const kit::SSHAlgorithmWarning *pendingWarning(const TerminalWindowController &controller)
{
    return controller.workspace().session().nativeRequests().algorithmWarning();
}

bool titled(const PromptSheet &sheet, std::size_t index, const QString &title)
{
    return sheet.buttons().size() > index && sheet.buttons()[index]->text() == title;
}

bool pendingOfKind(TerminalWindowController &controller, kit::SSHAlgorithmWarning::Kind kind)
{
    const kit::SSHAlgorithmWarning *warning = pendingWarning(controller);
    return controller.verificationPrompts().alert() && warning && warning->kind == kind;
}

// Too few buttons fail here, before any of them is pressed.
bool sheetShownFor(TerminalWindowController &controller, kit::SSHAlgorithmWarning::Kind kind)
{
    if (!pendingOfKind(controller, kind))
        return false;
    const PromptSheet &sheet = *controller.verificationPrompts().alert();
    return titled(sheet, cancelWarningButton, QStringLiteral("Cancel")) &&
           titled(sheet, continueOnceButton, QStringLiteral("Continue Once"));
}

} // namespace

const BoundedWait warningSheetWait{300, 20ms};

bool weakAlgorithmPending(TerminalWindowController &controller)
{
    return pendingOfKind(controller, kit::SSHAlgorithmWarning::Kind::weakAlgorithm);
}

bool weakAlgorithmSheetShown(TerminalWindowController &controller)
{
    return sheetShownFor(controller, kit::SSHAlgorithmWarning::Kind::weakAlgorithm);
}

bool weakCachedKeySheetShown(TerminalWindowController &controller)
{
    return sheetShownFor(controller, kit::SSHAlgorithmWarning::Kind::weakCachedHostKey);
}

Task<QPointer<PromptSheet>> weakAlgorithmSheet(TerminalWindowController &controller, std::string missing,
                                               WaitSleep sleep)
{
    Task<QPointer<PromptSheet>> shown =
        waitForVerificationSheet(&controller, missing, std::move(sleep), warningSheetWait);
    const QPointer<PromptSheet> sheet = co_await shown;
    require(weakAlgorithmSheetShown(controller), missing);
    co_return sheet;
}

Task<> answerEachWarningOnce(TerminalWindowController &controller, std::size_t button,
                             WarningAnswerFailures failures, WaitSleep sleep)
{
    if (!sleep)
        sleep = sleepFor;
    std::set<std::uint32_t> answered;
    for (int round = 0; round < answerRounds.rounds; ++round) {
        // Read afresh: the session ends, or its warning changes, between rounds.
        if (!controller.workspace().session().isRunning())
            continue;
        const kit::SSHAlgorithmWarning *warning = pendingWarning(controller);
        PromptSheet *sheet = controller.verificationPrompts().alert();
        if (warning && sheet && !answered.contains(warning->id)) {
            require(warning->kind == kit::SSHAlgorithmWarning::Kind::weakAlgorithm, failures.unexpectedKind);
            answered.insert(warning->id);
            pressSheetButton(*sheet, button);
        }
        Task<> pause = sleep(answerRounds.step);
        co_await pause;
    }
    require(!answered.empty(), failures.noneAnswered);
}

Task<> continueEachWarningOnce(TerminalWindowController &controller, WarningAnswerFailures failures,
                               WaitSleep sleep)
{
    return answerEachWarningOnce(controller, continueOnceButton, failures, std::move(sleep));
}

} // namespace app::verification
