/*
 * KestruneApp as the program builds it, in a model environment of its own: the single
 * configuration window and the delegate learning the model when it shows, one settings window,
 * menu bars on the top-level windows, and the menu commands that act on the current session or
 * the focused field.
 */
#include "../model/model_environment.h"
#include "../qt_application.h"
#include "../session/session_test_support.h"

#include "app/config/content_view.h"
#include "app/session/session_workspace.h"
#include "app/preferences/settings_view.h"
#include "app/application/app_delegate.h"
#include "app/shell/application_menus.h"
#include "app/shell/kestrune_app.h"
#include "app/ui/window_placement.h"
#include "app/window/terminal_host_window.h"
#include "app/window/terminal_window_content.h"
#include "app/window/terminal_window_controller.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QScreen>
#include <QTest>

using namespace std::chrono_literals;

namespace {

using app::MenuCommand;

int windowsTitled(const QString &title)
{
    int count = 0;
    for (QWidget *widget : QApplication::topLevelWidgets())
        count += widget->windowTitle() == title;
    return count;
}

class KestruneAppTest : public testing::Test {
protected:
    static void SetUpTestSuite() { app_test::ensureApplication(); }

    void SetUp() override
    {
        kestrune.delegate().terminate = [this] { ++terminated; };
    }

    app::TerminalWindowController &openTerminal(kit::TerminalOptions options = {})
    {
        auto session = std::make_unique<app::TerminalSession>(std::move(options));
        session->launch(app_test::launchRequest("/bin/sleep", {"60"}), {});
        auto &controller = kestrune.model().addTerminalWindow(
            std::make_unique<app::TerminalWindowController>(kestrune.model(), std::move(session)));
        kestrune.model().activate(controller);
        return controller;
    }

    app_test::ModelEnvironment environment;
    app::KestruneApp kestrune;
    int terminated = 0;
};

TEST_F(KestruneAppTest, OneConfigurationWindowGivesTheDelegateItsModel)
{
    QWidget &window = kestrune.configurationWindow();
    EXPECT_EQ(window.windowTitle(), "Kestrune Configuration");
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(QApplication::quitOnLastWindowClosed());

    // A quit before the window first showed asks nothing and needs no model.
    kestrune.delegate().requestQuit();
    EXPECT_EQ(terminated, 1);

    kestrune.showConfigurationWindow();
    EXPECT_EQ(kestrune.delegate().model, &kestrune.model());
    EXPECT_EQ(kestrune.model().configurationWindow(), &window);
    auto *bar = qobject_cast<QMenuBar *>(window.layout()->menuBar());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->actions().size(), 7);
    EXPECT_EQ(kestrune.contentView().size(),
              QSize(app::ContentView::contentWidth, app::ContentView::contentHeight));

    window.close();
    kestrune.perform(MenuCommand::configuration);
    kestrune.perform(MenuCommand::newSession);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(windowsTitled("Kestrune Configuration"), 1);
}

TEST_F(KestruneAppTest, CancelWithoutATerminalWindowQuitsAndAReopenShowsTheWindow)
{
    kestrune.showConfigurationWindow();
    kestrune.contentView().cancelButton()->click();
    EXPECT_EQ(terminated, 1);

    QWidget &window = kestrune.configurationWindow();
    window.close();
    kestrune.delegate().reopen(true);
    EXPECT_FALSE(window.isVisible());
    const int focusRequests = kestrune.model().configurationFocusRequest();
    kestrune.delegate().reopen(false);
    EXPECT_TRUE(window.isVisible());
    EXPECT_GT(kestrune.model().configurationFocusRequest(), focusRequests);
}

TEST_F(KestruneAppTest, SettingsOpenOnceOverTheSameModel)
{
    kestrune.perform(MenuCommand::preferences);
    QWidget *settings = kestrune.settingsWindow();
    ASSERT_NE(settings, nullptr);
    kestrune.perform(MenuCommand::preferences);
    EXPECT_EQ(kestrune.settingsWindow(), settings);
    EXPECT_EQ(windowsTitled(app::KestruneApp::settingsTitle), 1);
    auto *view = settings->findChild<app::SettingsView *>();
    ASSERT_NE(view, nullptr);
    view->optionAsMetaToggle()->click();
    EXPECT_FALSE(kestrune.model().optionAsMeta());
}

// The settings window is centred with the size it shows at, its menu bar included: a bar added
// only as the window shows would leave it lower than centred, unless the window manager's frame
// check happened to come after the growth.
TEST_F(KestruneAppTest, TheSettingsWindowOpensCentredWithItsMenuBar)
{
    // A window already up has the decorations the platform gives, which a window to be centred
    // counts in before it is framed itself.
    kestrune.showConfigurationWindow();
    kestrune.perform(MenuCommand::preferences);
    QWidget &window = *kestrune.settingsWindow();
    QCoreApplication::processEvents();
    ASSERT_NE(window.layout()->menuBar(), nullptr);
    const QRect frame = window.frameGeometry();
    const QRectF area(window.screen()->availableGeometry());
    ASSERT_TRUE(area.contains(QRectF(frame)));
    EXPECT_EQ(frame.topLeft(), app::openingOrigin(QSizeF(frame.size()), area, std::nullopt).toPoint())
        << "at " << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
}

TEST_F(KestruneAppTest, TerminalWindowsGetTheMenusAndKeepTheirContentSize)
{
    app::TerminalWindowController &controller = openTerminal();
    controller.window()->show();
    controller.window()->layout()->activate();
    ASSERT_NE(controller.window()->layout()->menuBar(), nullptr);
    EXPECT_EQ(controller.content().size(), QSize(app::TerminalWindowController::contentWidth,
                                                 app::TerminalWindowController::contentHeight));
}

TEST_F(KestruneAppTest, WindowZoomLeavesALockedTerminalWindowAlone)
{
    for (const auto policy : {kit::TerminalResizePolicy::forbid, kit::TerminalResizePolicy::resizeGrid}) {
        kit::TerminalOptions options;
        options.resizePolicy = policy;
        app::TerminalHostWindow &window = *openTerminal(options).window();
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        const QRect frame = window.frameGeometry();
        const bool locked = policy == kit::TerminalResizePolicy::forbid;

        kestrune.perform(MenuCommand::zoom);
        app_test::waitUntil([&] { return window.isMaximized(); }, locked ? 200ms : 2s);
        EXPECT_EQ(window.isMaximized(), !locked) << int(policy);
        if (locked) {
            EXPECT_EQ(window.frameGeometry(), frame);
        }
    }
}

TEST_F(KestruneAppTest, SessionCommandsActOnTheCurrentSession)
{
    app::TerminalWindowController &controller = openTerminal();
    app::TerminalSession &session = controller.workspace().session();
    std::vector<std::string> written;
    session.clipboardWriter = [&](const std::string &text) { written.push_back(text); };

    kestrune.perform(MenuCommand::copyAll);
    EXPECT_TRUE(written.empty()) << "an empty terminal writes nothing";

    std::string lines;
    for (int line = 1; line <= 60; ++line)
        lines += "line " + std::to_string(line) + "\r\n";
    session.feed(lines);
    kestrune.perform(MenuCommand::copyAll);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_NE(written[0].find("line 1\n"), std::string::npos);

    const std::uint64_t revision = session.revision();
    kestrune.perform(MenuCommand::clearScrollback);
    EXPECT_GT(session.revision(), revision);
    EXPECT_EQ(session.copy(true).find("line 1\n"), std::string::npos);

    kestrune.menus().refresh();
    EXPECT_TRUE(kestrune.menus().action(MenuCommand::disconnect)->isEnabled());
    kestrune.perform(MenuCommand::disconnect);
    EXPECT_FALSE(session.isRunning());
    kestrune.menus().refresh();
    EXPECT_FALSE(kestrune.menus().action(MenuCommand::disconnect)->isEnabled());
    EXPECT_TRUE(kestrune.menus().action(MenuCommand::eventLog)->isEnabled());
}

TEST_F(KestruneAppTest, CopyGoesToTheFocusedField)
{
    kestrune.showConfigurationWindow();
    QWidget &window = kestrune.configurationWindow();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto *field = window.findChild<QLineEdit *>();
    ASSERT_NE(field, nullptr);
    field->setFocus();
    field->setText("copied from the field");
    field->selectAll();
    QApplication::clipboard()->setText("before");
    kestrune.perform(MenuCommand::copy);
    EXPECT_EQ(QApplication::clipboard()->text(), "copied from the field");
}

} // namespace
