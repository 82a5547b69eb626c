/*
 * How the algorithm-order scenarios meet the weak-algorithm warning of a real session: the bound
 * of the wait for its sheet, the sheet as they require it, and the answer loop that gives "Continue Once" to
 * each warning once while the session runs. Each scenario passes its own failure sentences.
 */
#pragma once

#include "app/tasks/bounded_wait.h"
#include "app/tasks/task.h"

#include <QPointer>

#include <cstddef>
#include <string>
#include <string_view>

namespace app {
class PromptSheet;
class TerminalWindowController;
} // namespace app

namespace app::verification {

// 300 polls of 20 ms: the wait for a real session's warning sheet (waitForVerificationSheet).
extern const BoundedWait warningSheetWait;

// The sheet shows and the window's session has a pending weak-algorithm warning.
bool weakAlgorithmPending(TerminalWindowController &controller);
// That, and the sheet's first button is "Cancel" and its second "Continue Once".
bool weakAlgorithmSheetShown(TerminalWindowController &controller);
// The same sheet for a pending warning about a weak cached host key.
bool weakCachedKeySheetShown(TerminalWindowController &controller);
// The window's sheet within warningSheetWait, checked by weakAlgorithmSheetShown before any
// button is pressed; throws kit::ProfileError(missing) when it does not come or fails the check.
Task<QPointer<PromptSheet>> weakAlgorithmSheet(TerminalWindowController &controller, std::string missing,
                                               WaitSleep sleep = {});

struct WarningAnswerFailures {
    // A warning met while answering is not a weak-algorithm one.
    std::string_view unexpectedKind;
    // The rounds ran out with no warning answered.
    std::string_view noneAnswered;
};

// The warning sheet's buttons, in the order the sheet adds them.
inline constexpr std::size_t cancelWarningButton = 0;
inline constexpr std::size_t continueOnceButton = 1;

// Up to 600 rounds: a round in which the window's current session runs answers a pending warning
// whose id it has not answered yet, when the sheet shows, with the sheet's button `button`, then
// sleeps 20 ms; a round in which it does not run does nothing. Throws kit::ProfileError with the
// failures' sentences.
Task<> answerEachWarningOnce(TerminalWindowController &controller, std::size_t button,
                             WarningAnswerFailures failures, WaitSleep sleep = {});
// answerEachWarningOnce with "Continue Once".
Task<> continueEachWarningOnce(TerminalWindowController &controller, WarningAnswerFailures failures,
                               WaitSleep sleep = {});

} // namespace app::verification
