/*
 * selectionChecks alone in the check-group harness on the offscreen platform, on the program's
 * own objects (KestruneApp, whose windows carry the menus that take Super+C and Super+V): its
 * seventeen sentences pass in order, and the system clipboard holds afterwards what it held
 * before.
 */
#include "check_group_harness.h"
#include "../../qt_application.h"

#include "app/application/app_model.h"
#include "app/shell/kestrune_app.h"
#include "app/tasks/task_sleeps.h"
#include "app/verification/defaultselftest/selection_checks.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>

#include <memory>

namespace {

TEST(SelectionChecks, AllSeventeenPassAndTheSystemClipboardIsUntouched)
{
    app_test::ensureApplication();
    const QString before = QStringLiteral("held before the selection checks");
    QApplication::clipboard()->setText(before);
    const app_test::CheckGroupReport report = app_test::runCheckGroup(
        [](app::AppModel &, const app::verification::Check &check) -> app::Task<> {
            auto kestrune = std::make_unique<app::KestruneApp>();
            kestrune->showConfigurationWindow();
            co_await app::yieldOnce();
            app::Task<> group = app::verification::selectionChecks(kestrune->model(), check);
            co_await group;
        },
        std::chrono::minutes(2));
    app_test::expectGroupPasses(report);
    EXPECT_EQ(report.passes,
              (std::vector<std::string>{
                  "selection view owns the current session",
                  "selection fixture window is key before native mouse events",
                  "native block selection auto-copies once through clipboard sink",
                  "Super-C copies native selection",
                  "native Alt reverses block selection",
                  "native double-click selects a word",
                  "native context menu offers clipboard and session actions",
                  "paste view owns the current session",
                  "paste fixture window is key before native menu events",
                  "Super-V filters/preserves binary controls and normalizes CRLF (permit=false)",
                  "paste view owns the current session",
                  "paste fixture window is key before native menu events",
                  "Super-V filters/preserves binary controls and normalizes CRLF (permit=true)",
                  "application mouse reporting suppresses context menu",
                  "Control-right-click keeps context menu available",
                  "native right-button reports reach raw PTY",
                  "ended session restores local mouse/context menu",
              }));
    EXPECT_EQ(QApplication::clipboard()->text(), before);
}

} // namespace
