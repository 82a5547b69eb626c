/*
 * Live changes to a running TerminalSession: new terminal options without a reset, the session
 * log started, changed, refused and cancelled at the existing-log question (a fake that answers
 * as told), and no tick of any session while that question is open.
 */
#include "../qt_application.h"

#include "event_count.h"
#include "session_test_support.h"
#include "session_ticks.h"

#include "app/session/terminal_session.h"

#include "kit/records/logging_options.h"
#include "kit/base/profile_error.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// The existing-log question: answers as told and runs whileOpen, as the alert's own event
// handling would, before it answers.
struct FakeQuestion {
    static inline int answer = 0;
    static inline int asked = 0;
    static inline std::function<void()> whileOpen;

    static int ask(const char *)
    {
        ++asked;
        if (whileOpen)
            whileOpen();
        return answer;
    }
};

std::string thrownText(const std::function<void()> &call)
{
    try {
        call();
    } catch (const kit::ProfileError &error) {
        return error.message();
    }
    return "(nothing thrown)";
}

std::string fileText(const std::string &path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

kit::LoggingOptions printableLog(const std::string &path,
                                 kit::ExistingLogFile existing = kit::ExistingLogFile::ask)
{
    kit::LoggingOptions logging;
    logging.mode = kit::SessionLogMode::printable;
    logging.path = path;
    logging.existingFile = existing;
    logging.includeHeader = false;
    return logging;
}

class SessionReconfiguration : public ::testing::Test {
protected:
    void SetUp() override
    {
        app_test::ensureApplication();
        ASSERT_NE(mkdtemp(folder_), nullptr);
        FakeQuestion::answer = 0;
        FakeQuestion::asked = 0;
        FakeQuestion::whileOpen = nullptr;
    }
    void TearDown() override
    {
        FakeQuestion::whileOpen = nullptr;
        sessions_.clear();
        for (const std::string &name : created_)
            unlink(name.c_str());
        rmdir(folder_);
    }

    std::string path(const std::string &name)
    {
        created_.push_back(std::string(folder_) + "/" + name);
        return created_.back();
    }

    app::TerminalSession &newSession()
    {
        sessions_.push_back(std::make_unique<app::TerminalSession>(kit::TerminalOptions{}));
        return *sessions_.back();
    }

    // Starts a shell in the session and types the commands.
    static void runShell(app::TerminalSession &session, const std::string &commands)
    {
        EXPECT_NO_THROW(session.launch(app_test::launchRequest("/bin/sh", {}, "Shell"),
                                       {{"PATH", "/usr/bin:/bin"}, {"PS1", "$ "}}));
        session.input(commands);
    }

    static bool shows(const app::TerminalSession &session, const std::string &text)
    {
        return session.copy(true).find(text) != std::string::npos;
    }

    static bool eventually(const std::function<bool()> &done) { return app_test::waitUntil(done, 5s); }

private:
    char folder_[32] = "/tmp/kestrune-reconf-XXXXXX";
    std::vector<std::string> created_;
    std::vector<std::unique_ptr<app::TerminalSession>> sessions_;
};

} // namespace

TEST_F(SessionReconfiguration, NewOptionsKeepTheScreenAndRefuseWhatOnlyALaunchCanChange)
{
    app::TerminalSession &session = newSession();
    runShell(session, "echo kept$((1 + 1))\r");
    ASSERT_TRUE(eventually([&] { return shows(session, "kept2"); }));
    int changes = 0;
    QObject::connect(&session.screen(), &app::TerminalScreenView::changed, [&](bool) { ++changes; });

    kit::TerminalOptions colours = session.options();
    colours.colours[0] = 0x123456;
    colours.windowTitle = "Renamed";
    session.reconfigure(colours);
    EXPECT_EQ(session.options(), colours);
    EXPECT_TRUE(shows(session, "kept2"));
    EXPECT_EQ(session.eventLog().events().back().message, "Terminal settings changed");
    EXPECT_EQ(session.title(), "Renamed");
    EXPECT_EQ(changes, 1);

    kit::TerminalOptions untitled = colours;
    untitled.windowTitle.clear();
    session.reconfigure(untitled);
    EXPECT_EQ(session.title(), "Renamed");

    kit::TerminalOptions echo = untitled;
    echo.setValue(kit::TerminalValue::localecho, 0);
    EXPECT_EQ(thrownText([&] { session.reconfigure(echo); }),
              "Local echo and line editing apply when opening a new session.");
    EXPECT_EQ(session.options(), untitled);

    session.stop();
    EXPECT_EQ(thrownText([&] { session.reconfigure(colours); }),
              "This session has ended. Restart it before changing settings.");
    EXPECT_EQ(
        thrownText([&] { session.reconfigureLogging(printableLog(path("late.log")), FakeQuestion::ask); }),
        "This session has ended. Restart it before changing logging.");
    EXPECT_EQ(session.options(), untitled);
}

TEST_F(SessionReconfiguration, ALogStartedBeforeLaunchRecordsOutputAndChangesWhileRunning)
{
    app::TerminalSession &session = newSession();
    const std::string first = path("first.log");
    session.configureLogging(printableLog(first), "example.org", 22, FakeQuestion::ask);
    EXPECT_EQ(session.loggingOptions(), printableLog(first));
    runShell(session, "echo one$((0 + 1))\r");
    ASSERT_TRUE(eventually([&] { return fileText(first).find("one1") != std::string::npos; }));

    // An existing file: Cancel keeps the first log going, Append moves on to the file.
    const std::string second = path("second.log");
    std::ofstream(second) << "earlier\n";
    EXPECT_EQ(thrownText([&] { session.reconfigureLogging(printableLog(second), FakeQuestion::ask); }),
              "Logging changes were cancelled. The previous log remains active.");
    EXPECT_EQ(FakeQuestion::asked, 1);
    EXPECT_EQ(session.loggingOptions(), printableLog(first));
    session.input("echo two$((1 + 1))\r");
    ASSERT_TRUE(eventually([&] { return fileText(first).find("two2") != std::string::npos; }));

    FakeQuestion::answer = 1;
    session.reconfigureLogging(printableLog(second), FakeQuestion::ask);
    EXPECT_EQ(session.loggingOptions(), printableLog(second));
    EXPECT_EQ(session.loggingError(), std::nullopt);
    EXPECT_EQ(session.eventLog().events().back().message, "Session logging changed: Printable output");
    session.input("echo three$((1 + 2))\r");
    ASSERT_TRUE(eventually([&] { return fileText(second).find("three3") != std::string::npos; }));
    EXPECT_EQ(fileText(second).rfind("earlier\n", 0), 0u);
    EXPECT_EQ(fileText(first).find("three3"), std::string::npos);

    kit::LoggingOptions none;
    session.reconfigureLogging(none, FakeQuestion::ask);
    EXPECT_EQ(session.eventLog().events().back().message, "Session logging changed: None");
}

TEST_F(SessionReconfiguration, RefusedAndCancelledStartsLeaveTheSettingsAndTellWhy)
{
    app::TerminalSession &session = newSession();
    kit::LoggingOptions relative = printableLog("relative.log");
    std::string validation;
    try {
        relative.validate();
    } catch (const kit::ProfileError &error) {
        validation = error.message();
    }
    ASSERT_FALSE(validation.empty());
    EXPECT_EQ(thrownText([&] { session.configureLogging(relative, "localhost", 0, FakeQuestion::ask); }),
              validation);

    const std::string existing = path("kept.log");
    std::ofstream(existing) << "keep me\n";
    EXPECT_EQ(thrownText([&] {
                  session.configureLogging(printableLog(existing), "localhost", 0, FakeQuestion::ask);
              }),
              "Session opening was cancelled; the existing log file was preserved.");
    EXPECT_EQ(fileText(existing), "keep me\n");
    EXPECT_EQ(session.loggingOptions(), kit::LoggingOptions{});

    // A file the engine cannot open: its own sentence is thrown, published and logged.
    const std::string thrown = thrownText([&] {
        session.configureLogging(printableLog(path("missing") + "/x.log"), "localhost", 0, FakeQuestion::ask);
    });
    ASSERT_TRUE(session.loggingError());
    EXPECT_EQ(thrown, *session.loggingError());
    EXPECT_EQ(app_test::eventCount(session, "Logging error: " + thrown), 1);
    EXPECT_EQ(session.loggingOptions(), kit::LoggingOptions{});
}

TEST_F(SessionReconfiguration, AWriteErrorOfTheLogIsPublishedOnceHoweverManyTicksSeeIt)
{
    app::TerminalSession &session = newSession();
    const kit::LoggingOptions full = printableLog(path("full.log"), kit::ExistingLogFile::overwrite);
    session.configureLogging(full, "localhost", 0, FakeQuestion::ask);
    EXPECT_EQ(session.loggingOptions(), full);
    const kit_test::FileSizeLimit cannotGrow(0);
    session.feed("output the file cannot take\r\n");
    ASSERT_TRUE(eventually([&] { return session.loggingError().has_value(); }));
    ASSERT_TRUE(app_test::waitForTicks(session, 5));
    EXPECT_EQ(app_test::eventCount(session, "Logging error: " + *session.loggingError()), 1);
}

TEST_F(SessionReconfiguration, NoSessionTicksWhileTheExistingLogQuestionIsOpen)
{
    app::TerminalSession &asking = newSession();
    runShell(asking, "echo asking$((2 * 2))\r");
    ASSERT_TRUE(eventually([&] { return shows(asking, "asking4"); }));
    app::TerminalSession &other = newSession();
    runShell(other, "");

    const std::string existing = path("asked.log");
    std::ofstream(existing) << "x\n";
    bool busyWhileAsked = false;
    FakeQuestion::answer = 2;
    FakeQuestion::whileOpen = [&] {
        busyWhileAsked = app::TerminalSession::engineBusyAsking();
        other.input("echo other$((3 * 3))\r");
        // The alert's own event handling: timers fire, but no tick may reach the engine.
        bool reachedTheEngine = false;
        other.tickProbe = [&](std::size_t, double, std::size_t) { reachedTheEngine = true; };
        EXPECT_TRUE(app_test::waitForTicks(other, 5));
        EXPECT_FALSE(reachedTheEngine);
        EXPECT_FALSE(shows(other, "other9"));
        other.tickProbe = nullptr;
    };
    asking.reconfigureLogging(printableLog(existing), FakeQuestion::ask);
    EXPECT_TRUE(busyWhileAsked);
    EXPECT_FALSE(app::TerminalSession::engineBusyAsking());
    EXPECT_TRUE(eventually([&] { return shows(other, "other9"); }));
    EXPECT_EQ(fileText(existing).find("x\n"), std::string::npos); // overwritten
}
