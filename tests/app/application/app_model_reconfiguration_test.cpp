/*
 * Live reconfiguration in a model with real terminal windows: lending a running session's
 * options with the user's draft kept aside (once per session), Apply reaching the session and
 * the window's record (a font chosen in the appearance panel changing the canvas's cells),
 * refusals that keep the reconfiguration open, and the categories and the
 * size editor's value while it runs.
 */
#include "../qt_application.h"
#include "../session/session_test_support.h"
#include "../model/model_environment.h"

#include "app/canvas/terminal_canvas.h"
#include "app/config/panels/appearance_panel.h"
#include "app/session/session_workspace.h"
#include "app/window/terminal_host_window.h"
#include "app/window/terminal_window_content.h"
#include "app/window/terminal_window_controller.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

#include <chrono>
#include <thread>

using namespace std::chrono_literals;

namespace {

using app::TerminalWindowController;

class ReconfigurationTest : public testing::Test {
protected:
    static void SetUpTestSuite() { app_test::ensureApplication(); }

    void SetUp() override
    {
        model->setDraft(userDraft);
        model->setSavedName("mine");
        model->setSelection(userDraft.id);
        model->setCategory("Connection");
    }

    // A running shell in a window of the model, made current.
    TerminalWindowController &open(kit::TerminalOptions options = {})
    {
        auto session = std::make_unique<app::TerminalSession>(std::move(options));
        session->launch(app_test::launchRequest("/bin/sleep", {"60"}), {});
        auto &controller =
            model->addTerminalWindow(std::make_unique<TerminalWindowController>(*model, std::move(session)));
        model->activate(controller);
        return controller;
    }

    void expectUserStateBack() const
    {
        EXPECT_FALSE(model->isReconfiguring());
        EXPECT_EQ(model->draft(), userDraft);
        EXPECT_EQ(model->savedName(), "mine");
        EXPECT_EQ(model->selection(), userDraft.id);
        EXPECT_EQ(model->category(), "Connection");
        EXPECT_EQ(model->reconfigurationSession(), nullptr);
    }

    app_test::ModelEnvironment environment;
    int terminated = 0;
    std::unique_ptr<app::AppModel> model = environment.makeModel(services());

    app::AppModelServices services()
    {
        app::AppModelServices quiet;
        quiet.presentTerminalWindow = [](TerminalWindowController &) {};
        quiet.terminateApplication = [this] { ++terminated; };
        return quiet;
    }
    kit::ConnectionProfile userDraft = app_test::sshProfile("mine", "user.example");
};

TEST_F(ReconfigurationTest, ChangeSettingsLendsTheOptionsOncePerSession)
{
    kit::TerminalOptions padded;
    padded.textPadding = 9;
    TerminalWindowController &first = open(padded);
    model->setConnectionError(std::string("old"));
    model->changeSettings();
    ASSERT_TRUE(model->isReconfiguring());
    EXPECT_EQ(model->draft().terminal, padded);
    EXPECT_EQ(model->draft().logging, kit::LoggingOptions());
    EXPECT_EQ(model->draft().host, "user.example") << "the rest of the draft stays";
    EXPECT_EQ(model->category(), "Terminal");
    EXPECT_EQ(model->connectionError(), std::nullopt);

    // Again on the same session: the edits so far and the first backup stay.
    model->updateDraft([](kit::ConnectionProfile &draft) { draft.terminal->textPadding = 11; });
    model->changeSettings();
    EXPECT_EQ(model->draft().terminal->textPadding, 11);

    // On another session: the user's draft comes back first, then that session's options.
    TerminalWindowController &second = open();
    model->changeSettings();
    EXPECT_EQ(model->reconfigurationSession(), &second.workspace().session());
    EXPECT_EQ(model->draft().terminal, kit::TerminalOptions());
    EXPECT_EQ(model->draft().name, "mine");

    model->finishReconfiguration();
    expectUserStateBack();
    EXPECT_EQ(first.workspace().session().options(), padded);
}

TEST_F(ReconfigurationTest, OnlyARunningSessionCanBeReconfigured)
{
    model->changeSettings();
    EXPECT_FALSE(model->isReconfiguring()) << "no session";
    TerminalWindowController &window = open();
    window.workspace().session().stop();
    model->changeSettings();
    EXPECT_FALSE(model->isReconfiguring());
    EXPECT_EQ(model->category(), "Connection");
}

TEST_F(ReconfigurationTest, ApplyReachesTheSessionAndTheWindowsRecord)
{
    TerminalWindowController &window = open();
    window.window()->show();
    window.workspace().profile = app_test::sshProfile("saved");
    model->changeSettings();
    kit::TerminalOptions edited;
    edited.textPadding = 2;
    edited.warnOnClose = false;
    model->updateDraft([&](kit::ConnectionProfile &draft) { draft.terminal = edited; });

    model->applySettings();
    EXPECT_EQ(model->connectionError(), std::nullopt);
    EXPECT_EQ(window.workspace().session().options(), edited);
    ASSERT_TRUE(window.workspace().profile);
    EXPECT_EQ(window.workspace().profile->terminal, edited);
    EXPECT_EQ(window.workspace().profile->logging, kit::LoggingOptions());
    EXPECT_EQ(model->terminalController(), &window);
    expectUserStateBack();
}

TEST_F(ReconfigurationTest, AFontChosenInTheAppearancePanelReachesTheRunningCanvasOnApply)
{
    TerminalWindowController &window = open();
    window.window()->show();
    const app::CellSize before = window.content().canvas()->cellSize();
    model->changeSettings();
    app::AppearancePanel panel(app::PanelContext::of(*model));
    panel.fontSettings()->toggle()->click();
    QLineEdit *size = panel.fontSettings()->sizeField();
    size->selectAll();
    QTest::keyClicks(size, "28");
    emit size->editingFinished();
    EXPECT_EQ(window.workspace().session().options().font, std::nullopt) << "not before Apply";

    model->applySettings();
    EXPECT_EQ(model->connectionError(), std::nullopt);
    EXPECT_EQ(window.workspace().session().options().font, (kit::TerminalFont{"", 28}));
    EXPECT_TRUE(app_test::waitUntil(
        [&] { return window.content().canvas()->cellSize().height > before.height * 1.5; }, 5s))
        << before.height << " -> " << window.content().canvas()->cellSize().height;
}

TEST_F(ReconfigurationTest, ApplyOnALocalTerminalKeepsTheOptionsForItsRestart)
{
    kit_test::TemporaryFolder logs;
    TerminalWindowController &window = open();
    window.workspace().wasLocal = true;
    model->changeSettings();
    kit::LoggingOptions logging;
    logging.mode = kit::SessionLogMode::printable;
    logging.path = (logs / "session.log").string();
    model->updateDraft([&](kit::ConnectionProfile &draft) { draft.logging = logging; });

    model->applySettings();
    EXPECT_EQ(model->connectionError(), std::nullopt);
    EXPECT_EQ(window.workspace().session().loggingOptions(), logging);
    EXPECT_EQ(window.workspace().localLogging, logging);
    EXPECT_EQ(window.workspace().localOptions, kit::TerminalOptions());
    EXPECT_TRUE(std::filesystem::exists(logs / "session.log"));
}

// A live logging change is exact only when nothing the child writes meanwhile reaches the log:
// Change Settings and an Apply of a new log and title run no tick, although one is due.
TEST_F(ReconfigurationTest, ApplyingALoggingChangeRunsNoSessionTick)
{
    kit_test::TemporaryFolder logs;
    TerminalWindowController &window = open();
    window.window()->show();
    app::TerminalSession &session = window.workspace().session();
    int ticks = 0;
    session.tickProbe = [&ticks](std::size_t, double, std::size_t) { ++ticks; };
    std::this_thread::sleep_for(3 *
                                std::chrono::milliseconds(app::TerminalSession::tickIntervalMilliseconds));

    model->changeSettings();
    kit::LoggingOptions logging;
    logging.mode = kit::SessionLogMode::raw;
    logging.path = (logs / "live.log").string();
    logging.existingFile = kit::ExistingLogFile::overwrite;
    model->updateDraft([&](kit::ConnectionProfile &draft) {
        draft.logging = logging;
        draft.terminal->windowTitle = "Applied";
    });
    model->applySettings();

    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(model->connectionError(), std::nullopt);
    EXPECT_EQ(session.loggingOptions(), logging);
    EXPECT_EQ(session.options().windowTitle, "Applied");
    EXPECT_TRUE(app_test::waitUntil([&] { return ticks > 0; }, 5s)) << "the probe counts ticks";
}

TEST_F(ReconfigurationTest, RefusalsKeepTheReconfigurationOpen)
{
    TerminalWindowController &window = open();
    model->changeSettings();
    model->updateDraft([](kit::ConnectionProfile &draft) { draft.terminal->textPadding = 99; });
    model->applySettings();
    ASSERT_TRUE(model->connectionError());
    EXPECT_TRUE(model->isReconfiguring());
    EXPECT_EQ(window.workspace().session().options().textPadding, kit::TerminalOptions::defaultTextPadding);

    model->updateDraft([](kit::ConnectionProfile &draft) {
        draft.terminal->textPadding = 3;
        draft.logging = kit::LoggingOptions{};
        draft.logging->mode = kit::SessionLogMode::raw;
        draft.logging->path = "relative.log";
    });
    model->applySettings();
    EXPECT_TRUE(model->isReconfiguring()) << "an unusable log path";
    EXPECT_EQ(window.workspace().session().options().textPadding, kit::TerminalOptions::defaultTextPadding);

    // The window goes away while another stays: Apply says so; ending it still gives the draft
    // back. (Closing the last window would show the configuration window, which ends it.)
    open();
    model->removeWindow(window);
    model->applySettings();
    EXPECT_EQ(model->connectionError(),
              "This session has closed. Cancel these changes and open another session.");
    EXPECT_TRUE(model->isReconfiguring());
    model->finishReconfiguration();
    expectUserStateBack();
}

TEST_F(ReconfigurationTest, TheSizeEditorAndTheTreeFollowTheReconfiguration)
{
    EXPECT_EQ(model->liveDimensions(), std::nullopt);
    EXPECT_TRUE(model->categoryAvailable("Connection"));
    TerminalWindowController &window = open();
    window.workspace().session().resize(100, 30);
    model->changeSettings();
    EXPECT_EQ(model->liveDimensions(), kit::TerminalDimensions(100, 30));
    model->setLiveDimensions(kit::TerminalDimensions(120, 40));
    EXPECT_EQ(model->liveDimensions(), kit::TerminalDimensions(120, 40));
    for (const auto &[path, offered] : std::vector<std::pair<std::string, bool>>{{"Session", true},
                                                                                 {"Session/Logging", true},
                                                                                 {"Terminal/Bell", true},
                                                                                 {"Window/Behaviour", true},
                                                                                 {"Connection", false},
                                                                                 {"Connection/SSH", false}})
        EXPECT_EQ(model->categoryAvailable(path), offered) << path;
    model->finishReconfiguration();
    EXPECT_EQ(model->pendingLiveDimensions(), std::nullopt);
    EXPECT_EQ(model->liveDimensions(), std::nullopt);
}

TEST_F(ReconfigurationTest, CancelConfigurationOrANewSessionEndsIt)
{
    TerminalWindowController &reconfigured = open();
    model->changeSettings();
    TerminalWindowController &other = open();
    EXPECT_EQ(model->terminalController(), &other);
    model->cancelConfiguration();
    expectUserStateBack();
    EXPECT_EQ(model->terminalController(), &reconfigured) << "the reconfigured window is current";
    EXPECT_EQ(terminated, 0);

    model->activate(reconfigured);
    model->changeSettings();
    model->showConfiguration(false);
    expectUserStateBack();

    model->changeSettings();
    auto session = std::make_unique<app::TerminalSession>(kit::TerminalOptions());
    model->replace(std::move(session), nullptr);
    expectUserStateBack();
}

TEST_F(ReconfigurationTest, ANewSizeResizesTheWindowUnderEitherPolicy)
{
    for (const auto policy : {kit::TerminalResizePolicy::resizeGrid, kit::TerminalResizePolicy::scaleFont}) {
        kit::TerminalOptions options;
        options.resizePolicy = policy;
        TerminalWindowController &window = open(options);
        window.window()->show();
        model->changeSettings();
        const kit::TerminalDimensions size(60, 20);
        model->setLiveDimensions(size);
        const QSize expected = window.liveContentSize(size, options, window.visibleScreenFrame());

        model->applySettings();
        EXPECT_EQ(model->connectionError(), std::nullopt);
        EXPECT_EQ(window.window()->size(), expected) << int(policy);
        app_test::waitUntil([&] { return window.workspace().session().columns() == 60; }, 2s);
        EXPECT_EQ(window.workspace().session().columns(), 60) << int(policy);
        EXPECT_EQ(window.workspace().session().rows(), 20) << int(policy);
        EXPECT_FALSE(model->isReconfiguring());
        window.window()->close();
    }
}

TEST_F(ReconfigurationTest, ASizeTheScreenCannotHoldIsRefusedBeforeAnythingChanges)
{
    TerminalWindowController &window = open();
    window.window()->show();
    const QSize before = window.window()->size();
    model->changeSettings();
    model->updateDraft([](kit::ConnectionProfile &draft) { draft.terminal->textPadding = 7; });
    model->setLiveDimensions(kit::TerminalDimensions(1000, 500));
    model->applySettings();
    EXPECT_EQ(model->connectionError(), "This terminal size does not fit on the current display. "
                                        "Choose fewer columns or rows, or a smaller font.");
    EXPECT_TRUE(model->isReconfiguring());
    EXPECT_EQ(window.workspace().session().options().textPadding, kit::TerminalOptions::defaultTextPadding);
    EXPECT_EQ(window.window()->size(), before);
}

} // namespace
