/*
 * The event-log check group in the check-group harness, against its real python3 helpers on
 * the session's real event channel: all five statements hold, the structured event is logged
 * exactly once, and the system clipboard is what it was before, also after the sink's copy.
 */
#include "app/verification/defaultselftest/event_log_checks.h"

#include "check_group_harness.h"
#include "../../qt_application.h"
#include "../../session/event_count.h"

#include "app/application/app_model.h"
#include "app/session/terminal_session.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

namespace {

TEST(EventLogChecks, AllFiveHoldAndTheSystemClipboardIsLeftAlone)
{
    app_test::ensureApplication();
    const QString before = QStringLiteral("the user's own clipboard text");
    QGuiApplication::clipboard()->setText(before);

    long structuredEvents = -1;
    const app_test::CheckGroupReport report = app_test::runCheckGroup(
        [&](app::AppModel &model, const app::verification::Check &check) -> app::Task<> {
            // Awaited by name: gcc 12 destroys temporaries of a co_await operand twice.
            app::Task<> checking = app::verification::eventLogChecks(model, check);
            co_await checking;
            // The first session stays in its window, its writer still the sink.
            if (app::TerminalSession *session = model.session()) {
                structuredEvents = app_test::eventCount(*session, "STRUCTURED_EVENT_ONLY");
                session->clipboardWriter("copied after the group");
            }
        });

    app_test::expectGroupPasses(report);
    EXPECT_EQ(report.passes,
              (std::vector<std::string>{
                  "fragmented helper events reach the native session",
                  "event stream and terminal bytes remain separate",
                  "Event Log retains lifecycle after exit without copying terminal output",
                  "Event Log copies selected rows through the isolated clipboard sink",
                  "malformed event frames report a diagnostic without losing terminal output"}));
    EXPECT_EQ(structuredEvents, 1);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), before);
}

} // namespace
