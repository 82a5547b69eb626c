/*
 * The default self-test's first phase alone in the check-group harness, on the program's own
 * objects (KestruneApp: the configuration window with its menu bar, and its model in the
 * harness's private store): every step through "Restart Session restores the original rendered
 * font" passes, in order, with a real /bin/sh on a pseudo-terminal and the built connection
 * helper failing on a serial line that does not exist.
 */
#include "check_group_harness.h"

#include "app/application/app_model.h"
#include "app/shell/kestrune_app.h"
#include "app/tasks/task_sleeps.h"
#include "app/verification/defaultselftest/default_selftest_first_phase.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QScopeGuard>

#include <memory>

using namespace std::chrono_literals;

namespace {

TEST(DefaultSelftestFirstPhase, EveryStepPassesInOrder)
{
    const app_test::CheckGroupReport report = app_test::runCheckGroup(
        [](app::AppModel &, const app::verification::Check &check) -> app::Task<> {
            // KestruneApp::run names the application before it makes its objects.
            const QString name = QCoreApplication::applicationName();
            QApplication::setApplicationName(QStringLiteral("Kestrune"));
            const auto restore = qScopeGuard([name] { QApplication::setApplicationName(name); });
            auto kestrune = std::make_unique<app::KestruneApp>();
            kestrune->showConfigurationWindow();
            co_await app::yieldOnce();
            app::Task<> phase = app::verification::firstPhaseChecks(kestrune->model(), check);
            co_await phase;
        },
        3min);
    app_test::expectGroupPasses(report);
    const std::vector<std::string> disconnect(4, "disconnect closes PTY and reaps child");
    std::vector<std::string> expected{"Kestrune bundle and executable branding",
                                      "Kestrune configuration window title",
                                      "File menu exposes the app data folder",
                                      "Help menu contains a single Kestrune Help command",
                                      "Help menu exposes Support Kestrune",
                                      "encoding picker catalog matches bundled Morva",
                                      "default ASCII classes match Morva",
                                      "connection survives reload",
                                      "Save updates a named session",
                                      "Load restores saved settings",
                                      "Delete removes selected session",
                                      "Delete can be undone",
                                      "Default Settings can save an empty destination",
                                      "native key events reach PTY shell",
                                      "PTY window size propagation",
                                      "Control-C interrupts the child",
                                      "normal exit is detected and reaped"};
    expected.insert(expected.end(), disconnect.begin(), disconnect.end());
    for (const char *line :
         {"terminal preferences reach live AppKit view", "terminal replacement preserves the window size",
          "Always closes only the exited terminal", "Only on clean exit retains failed connection",
          "Open does not implicitly save a profile", "saved terminal settings reach the opened session",
          "saved font renders in the opened terminal", "saved logging options reach actual Trelk output",
          "saved legacy encoding decodes actual terminal bytes",
          "saved colour reaches Morva's actual palette", "saved window title reaches native window",
          "Restart Session preserves settings despite draft edits",
          "Restart Session restores the original rendered font"})
        expected.emplace_back(line);
    EXPECT_EQ(report.passes, expected);
}

} // namespace
