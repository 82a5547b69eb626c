/*
 * The authentication sheet checks in the check-group harness against their real fake helpers:
 * all fifteen hold, in order, leaving five windows with no session running; and under a fault
 * exactly its own checks fail while the group goes on to pass the rest: Escape taken away from
 * the sheets fails the Escape check, and fields that still hold text as their sheet goes fail the
 * two clearing checks, though the sheet takes the fields with it.
 */
#include "app/verification/core/suite_entries.h"

#include "../core/sheet_key_eater.h"
#include "../defaultselftest/check_group_harness.h"
#include "../../qt_application.h"

#include "app/application/app_model.h"
#include "app/window/sheets/prompt_sheet.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLineEdit>

#include <string>
#include <vector>

namespace {

const std::vector<std::string> allChecks{
    "the first native authentication response receives initial keyboard focus",
    "native authentication preserves echo and secure-field types on its owning terminal",
    "server identity, prompt origin and response destination use app-owned text independently of terminal "
    "titles",
    "stale authentication submission cannot answer the active request",
    "authentication sheet owns keyboard focus before typing",
    "Return submits the exact typed native authentication response and reaps the helper",
    "authentication fields and editor clear after submission without response text in terminal or Event Log",
    "local prompts remain distinct from server challenges",
    "Escape cancels a focused secure authentication field",
    "oversized native text input disables Continue and keeps its sheet open for correction",
    "correcting native authentication input enables Continue again",
    "disconnect clears and dismisses pending authentication fields",
    "zero-prompt information remains a native continuation decision",
    "zero-prompt Continue sends a bounded empty response",
    "answering one terminal's authentication leaves another terminal running",
};

// Fills every field of a sheet as the sheet is deleted, as a sheet that went without emptying
// its fields would leave them.
class FieldsLeftFilled : public QObject {
protected:
    bool eventFilter(QObject *target, QEvent *event) override
    {
        if (event->type() == QEvent::DeferredDelete)
            if (auto *sheet = qobject_cast<app::PromptSheet *>(target))
                for (QLineEdit *field : sheet->findChildren<QLineEdit *>())
                    field->setText(QStringLiteral("left behind"));
        return false;
    }
};

TEST(AuthenticationChecks, AllFifteenHoldAndLeaveFiveWindowsWithNothingRunning)
{
    const app_test::CheckGroupLeftovers run =
        app_test::runCheckGroupCountingLeftovers(app::verification::authenticationChecks);
    app_test::expectGroupPasses(run.report);
    EXPECT_EQ(run.report.passes, allChecks);
    EXPECT_EQ(run.windows, 5u);
    EXPECT_EQ(run.running, 0u);
}

// Under each fault, exactly its own checks fail and the group goes on to pass the rest.
TEST(AuthenticationChecks, AFaultFailsOnlyItsOwnChecksAndTheRestStillPass)
{
    app_test::ensureApplication();
    app_test::SheetKeyEater escapeEater(Qt::Key_Escape);
    FieldsLeftFilled fieldsLeftFilled;
    const struct {
        const char *name;
        QObject *filter;
        std::vector<std::string> failing;
    } cases[] = {
        {"an Escape that never arrives",
         &escapeEater,
         {"Escape cancels a focused secure authentication field"}},
        {"fields still filled as their sheet goes",
         &fieldsLeftFilled,
         {"authentication fields and editor clear after submission without response text in terminal or "
          "Event Log",
          "disconnect clears and dismisses pending authentication fields"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const app_test::CheckGroupReport report =
            app_test::runCheckGroupUnder(app::verification::authenticationChecks, *c.filter);
        app_test::expectOnlyFailing(report, allChecks, c.failing);
    }
}

} // namespace
