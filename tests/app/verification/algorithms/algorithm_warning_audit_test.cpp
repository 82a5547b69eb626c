/*
 * The audit in this process with its real fake helper, the person played by the pauses of its
 * long wait (the only ones taken while the sheet is up): Escape passes, Continue Once fails, and
 * a sheet nobody answers fails once the 12000 rounds are spent. Every line it prints is checked.
 */
#include "app/verification/algorithms/algorithm_warning_selftest.h"

#include "../defaultselftest/check_group_harness.h"

#include "app/application/app_model.h"
#include "app/tasks/task_sleeps.h"
#include "app/verification/core/sheet_buttons.h"
#include "app/verification/core/synthetic_input.h"
#include "app/window/sheets/ssh_verification_prompt_presenter.h"
#include "app/window/terminal_host_window.h"
#include "app/window/terminal_window_controller.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using Answer = std::function<void(app::PromptSheet &sheet)>;

// The person at the machine, played by the pauses: with a sheet up, `answer` is given it and
// the pause is taken only when `pausesTaken`; with `hidesWindow` the terminal window is hidden
// at each pause, so no sheet can attach.
struct Person {
    Answer answer = [](app::PromptSheet &) {};
    bool pausesTaken = true;
    bool hidesWindow = false;
};

struct AuditRun {
    std::string printed;
    int status = -1;
    bool finished = false;
};

AuditRun runAudit(Person person)
{
    AuditRun run;
    testing::internal::CaptureStdout();
    const app_test::CheckGroupReport report =
        app_test::runCheckGroup([&](app::AppModel &model, const app::verification::Check &) -> app::Task<> {
            app::WaitSleep sleep = [&model, person](std::chrono::milliseconds pause) -> app::Task<> {
                app::TerminalWindowController *controller = model.terminalController();
                if (controller && person.hidesWindow)
                    controller->window()->hide();
                app::PromptSheet *sheet = controller ? controller->verificationPrompts().alert() : nullptr;
                if (sheet)
                    person.answer(*sheet);
                if (!sheet || person.pausesTaken) {
                    app::Task<> sleeping = app::sleepFor(pause);
                    co_await sleeping;
                }
            };
            app::Task<int> auditing = app::verification::runAlgorithmWarningAudit(model, sleep);
            run.status = co_await auditing;
        });
    run.printed = testing::internal::GetCapturedStdout();
    run.finished = report.finished;
    return run;
}

const std::string ready = "AUDIT ready: disposable cached-key warning; Escape cancels\n";

TEST(AlgorithmWarningAudit, EscapePassesAndContinueOnceFails)
{
    const struct {
        const char *name;
        Answer answer;
        std::string last;
        int status;
    } cases[] = {
        {"Escape",
         [](app::PromptSheet &sheet) {
             app::verification::sendKeyDown(sheet,
                                            app::verification::keyEvent(app::verification::keyCode::escape));
         },
         "SELFTEST PASS\n", 0},
        {"Continue Once", [](app::PromptSheet &sheet) { app::verification::pressSheetButton(sheet, 1); },
         "SELFTEST FAIL\n", 1},
    };
    for (const auto &c : cases) {
        const AuditRun run = runAudit({.answer = c.answer});
        EXPECT_TRUE(run.finished) << c.name;
        EXPECT_EQ(run.printed, ready + c.last) << c.name;
        EXPECT_EQ(run.status, c.status) << c.name;
    }
}

TEST(AlgorithmWarningAudit, ASheetNobodyAnswersFailsWhenTheWaitIsSpent)
{
    const AuditRun run = runAudit({.pausesTaken = false});
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(run.printed, ready + "SELFTEST FAIL\n");
    EXPECT_EQ(run.status, 1);
}

TEST(AlgorithmWarningAudit, ASheetThatNeverShowsFailsWithTheErrorValue)
{
    const AuditRun run = runAudit({.hidesWindow = true});
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(run.printed, "SELFTEST FAIL: ProfileError(message: \"Native algorithm warning missing\")\n");
    EXPECT_EQ(run.status, 1);
}

} // namespace
