/*
 * The small picture suites in this process: "updates" and "host-key-trust-result-layout" write
 * exactly their two images (the second also when another window keeps the focus from the
 * configuration window), and "event-log" captures its window empty and filled, light pass
 * before dark, with the sample's first two rows selected.
 */
#include "app/verification/snapshots/builtin_snapshots.h"
#include "app/verification/snapshots/event_log_snapshots.h"

#include "snapshot_suite_fixture.h"

#include "app/application/app_model.h"
#include "app/eventlog/event_log_window.h"
#include "app/session/terminal_session.h"
#include "app/window/terminal_window_controller.h"

#include <QApplication>
#include <QImage>
#include <QWidget>

namespace {

using namespace std::chrono_literals;
using app_test::withSidecars;

class BuiltinSnapshotsTest : public app_test::SnapshotSuiteTest {
protected:
    void SetUp() override
    {
        SnapshotSuiteTest::SetUp();
        startApplication();
    }

    QImage image(const std::string &name) const
    {
        return QImage(QString::fromStdString((directory() / name).string()));
    }
};

TEST_F(BuiltinSnapshotsTest, UpdatesCapturesTheSettingsWindowOnceInEachAppearance)
{
    std::vector<QString> titles;
    atPause = [&titles](std::chrono::milliseconds) {
        if (QWidget *active = QApplication::activeWindow())
            titles.push_back(active->windowTitle());
    };
    const std::string out = run(app::verification::captureUpdatesSettings);

    const std::vector<std::string> images{"updates-light.png", "updates-dark.png"};
    EXPECT_EQ(capturedNames(out), images) << out;
    EXPECT_EQ(names(), withSidecars(images));
    EXPECT_FALSE(titles.empty());
    for (const QString &title : titles)
        EXPECT_EQ(title, QStringLiteral("Settings"));
    const QImage light = image("updates-light.png");
    EXPECT_FALSE(light.isNull());
    EXPECT_EQ(light.size(), image("updates-dark.png").size());
    EXPECT_NE(light, image("updates-dark.png")) << "the dark pass looks like the light one";
    // Hidden after each capture: only the configuration window is left on screen.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible()) {
            EXPECT_EQ(window, &kestrune->configurationWindow()) << window->windowTitle().toStdString();
        }
    }
}

TEST_F(BuiltinSnapshotsTest, TrustResultIsCapturedTwiceAlsoWhenTheWindowCannotBeMadeKey)
{
    QWidget thief;
    thief.setWindowTitle(QStringLiteral("keeps the focus"));
    const struct {
        const char *name;
        bool keptFromFocus;
    } cases[] = {{"a window that takes the focus", false}, {"one that cannot be made key", true}};
    for (const auto &c : cases) {
        std::filesystem::remove_all(directory());
        kestrune->model().setHostKeyImportNotice(std::nullopt);
        if (c.keptFromFocus)
            thief.show();
        atPause = [&](std::chrono::milliseconds) {
            if (c.keptFromFocus)
                thief.activateWindow();
        };
        const std::string out = run(app::verification::captureTrustResult);

        const std::vector<std::string> images{"trust-result-light.png", "trust-result-dark.png"};
        EXPECT_EQ(capturedNames(out), images) << c.name << "\n" << out;
        EXPECT_EQ(out.find("waiting for active window"), std::string::npos) << c.name;
        EXPECT_EQ(names(), withSidecars(images)) << c.name;
        EXPECT_EQ(kestrune->model().hostKeyImportNotice(), "Imported 3 trusted host keys.") << c.name;
        if (c.keptFromFocus) {
            EXPECT_NE(QApplication::activeWindow(), &kestrune->configurationWindow());
        }
    }
}

TEST_F(BuiltinSnapshotsTest, EventLogCapturesEmptyThenFilledInEachAppearance)
{
    const std::string out = run(app::verification::captureEventLogWindows);

    const std::vector<std::string> images{"event-log-empty-light.png", "event-log-light.png",
                                          "event-log-empty-dark.png", "event-log-dark.png"};
    EXPECT_EQ(capturedNames(out), images) << out;
    EXPECT_EQ(names(), withSidecars(images));

    // The dark pass's session: its window, hidden again, selects the sample's first two rows.
    app::TerminalWindowController *controller = kestrune->model().terminalController();
    ASSERT_NE(controller, nullptr);
    app::EventLogWindowController *eventLog = controller->eventLogController();
    ASSERT_NE(eventLog, nullptr);
    EXPECT_FALSE(eventLog->window().isVisible());
    const auto &events = eventLog->session().eventLog().events();
    ASSERT_EQ(events.size(), 6u);
    std::vector<std::string> selected;
    for (const kit::SessionEvent &event : events)
        if (eventLog->selection().ids().count(event.id))
            selected.push_back(event.message);
    EXPECT_EQ(selected, (std::vector<std::string>{"Event Log preview \u2014 sample connection events",
                                                  "Session opened"}));
    EXPECT_FALSE(eventLog->session().isRunning());
}

} // namespace
