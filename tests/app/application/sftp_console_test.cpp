/*
 * The SFTP console through the model with a fake SFTP helper: its command line, launch flags,
 * title and workspace record; profiles refused before any window opens; Restart Session
 * reopening a console in the same window with the workspace's profile, whatever the draft
 * holds, and a failed restart told there; Duplicate Session opening a console in a new window.
 */
#include "../model/fake_helper.h"

#include "../qt_application.h"

#include "app/session/session_workspace.h"
#include "app/window/terminal_window_controller.h"

#include <QWidget>

using namespace std::chrono_literals;

namespace {

using app_test::HelperLaunch;

constexpr char opened[] = "Interactive SFTP console opened; one connection target per console";

kit::ConnectionProfile sshProfile(std::string name = "files")
{
    kit::ConnectionProfile profile(std::move(name), kit::ConnectionKind::ssh, "files.example", 2222, "alice",
                                   "", 9600);
    kit::ConnectionOptions options;
    options.addressFamily = kit::AddressFamily::ipv6;
    options.agentAuthentication = kit::AgentAuthentication::disabled;
    profile.setConnectionOptions(options);
    return profile;
}

class SftpConsoleTest : public app_test::LaunchTest {
protected:
    HelperLaunch lastLaunch() const
    {
        const std::vector<HelperLaunch> launches = console.launches();
        return launches.empty() ? HelperLaunch{} : launches.back();
    }

    bool launchedTimes(std::size_t count) const
    {
        return app_test::waitUntil([&] { return console.launches().size() == count; }, 10s);
    }

    app_test::FakeHelper console{environment.root(), "lurne"};
};

TEST_F(SftpConsoleTest, OpensTheSftpHelperOnTheProfileAndRecordsTheConsole)
{
    console.hold(true);
    model->setConnectionError("earlier");
    const kit::ConnectionProfile profile = sshProfile();
    ASSERT_TRUE(model->openSFTPConsole(profile));
    ASSERT_TRUE(launchedTimes(1));

    const HelperLaunch launch = lastLaunch();
    EXPECT_EQ(launch.arguments,
              (std::vector<std::string>{"-P", "2222", "-6", "-noagent", "-l", "alice", "files.example"}));
    for (const char *key : {"TIDEWELL_EVENT_FD", "TIDEWELL_NATIVE_HOSTKEYS", "TIDEWELL_NATIVE_AUTH",
                            "TIDEWELL_NATIVE_WARNINGS"})
        EXPECT_TRUE(launch.has(key)) << key;
    EXPECT_FALSE(launch.has("TIDEWELL_NATIVE_REKEY"));
    EXPECT_FALSE(launch.has("TIDEWELL_NATIVE_SERIAL"));
    EXPECT_EQ(launch.environment.at("ZIVADURO"), model->storageDirectory().string());

    app::TerminalWindowController &window = onlyWindow();
    const app::SessionWorkspace &workspace = window.workspace();
    const app::TerminalSession &session = workspace.session();
    EXPECT_EQ(session.title(), "SFTP: files");
    EXPECT_EQ(session.sshServerIdentity(), "files.example:2222");
    ASSERT_FALSE(session.eventLog().events().empty());
    EXPECT_EQ(session.eventLog().events().back().message, opened);
    EXPECT_TRUE(workspace.sftpConsole);
    EXPECT_EQ(workspace.profile, profile.validated(false));
    EXPECT_FALSE(workspace.wasLocal);
    EXPECT_EQ(workspace.transfer, std::nullopt);
    EXPECT_EQ(model->connectionError(), std::nullopt);
    EXPECT_TRUE(model->canDuplicateSession());
    model->disconnectAll();
}

TEST_F(SftpConsoleTest, TheTitleNamesTheHostWhenTheNameIsBlank)
{
    ASSERT_TRUE(model->openSFTPConsole(sshProfile(" \t")));
    EXPECT_EQ(model->session()->title(), "SFTP: files.example");
    ASSERT_TRUE(model->openSFTPConsole(sshProfile(" work ")));
    EXPECT_EQ(model->session()->title(), "SFTP: work");
    model->disconnectAll();
}

TEST_F(SftpConsoleTest, RefusalsComeBeforeAnyWindow)
{
    kit_test::TemporaryFolder files;
    kit::ConnectionProfile missingKey = sshProfile();
    missingKey.privateKeyPath = (files / "missing.qkf").string();
    kit::ConnectionProfile telnet = sshProfile();
    telnet.selectProtocol(kit::ConnectionKind::telnet);
    kit::ConnectionProfile serial("line", kit::ConnectionKind::serial, "/dev/ttyUSB0", 0, "", "", 9600);
    kit::ConnectionProfile noHost = sshProfile();
    noHost.host = "";
    const std::pair<kit::ConnectionProfile, std::string> cases[] = {
        {telnet, "Select SSH in Configuration before opening an SFTP console."},
        {serial, "Select SSH in Configuration before opening an SFTP console."},
        {noHost, "Enter a host name or device path."},
        {missingKey, "The private-key file cannot be read. Choose an existing QKF in Configuration."},
    };
    QWidget configuration;
    model->setConfigurationWindow(&configuration);
    for (const auto &[profile, sentence] : cases) {
        EXPECT_FALSE(model->openSFTPConsole(profile)) << sentence;
        EXPECT_EQ(model->connectionError(), sentence);
        EXPECT_TRUE(configuration.isVisible());
        configuration.hide();
    }
    EXPECT_TRUE(model->terminalWindows().empty());
    EXPECT_TRUE(console.launches().empty());
    model->setConfigurationWindow(nullptr);
}

TEST_F(SftpConsoleTest, RestartReopensAConsoleInTheSameWindowWithItsOwnProfile)
{
    console.exitWith(0);
    ASSERT_TRUE(model->openSFTPConsole(sshProfile()));
    app::TerminalWindowController &window = onlyWindow();
    app::TerminalSession *first = &window.workspace().session();
    ASSERT_TRUE(ended(*first));
    ASSERT_TRUE(model->canReconnect());

    // The draft is what the menu item opens; a restart replays the window's record instead.
    kit::ConnectionProfile other = sshProfile("other");
    other.selectProtocol(kit::ConnectionKind::telnet);
    model->setDraft(other);
    console.hold(true);
    model->reconnect();
    EXPECT_EQ(&onlyWindow(), &window);
    EXPECT_NE(&window.workspace().session(), first);
    EXPECT_TRUE(window.workspace().session().isRunning()) << window.workspace().session().state();
    EXPECT_TRUE(window.workspace().sftpConsole);
    EXPECT_EQ(window.workspace().session().title(), "SFTP: files");
    ASSERT_TRUE(launchedTimes(2));
    EXPECT_EQ(console.launches()[1].arguments, console.launches()[0].arguments)
        << "a console restarts as a console";

    window.workspace().session().stop();
    ASSERT_TRUE(ended(window.workspace().session()));
    console.remove();
    model->reconnect();
    EXPECT_EQ(&onlyWindow(), &window);
    EXPECT_EQ(window.workspace().session().state(),
              "Restart failed: The terminal helper is missing. Rebuild or reinstall Kestrune.");
    EXPECT_TRUE(window.workspace().sftpConsole);
    EXPECT_EQ(model->connectionError(), std::nullopt);
}

TEST_F(SftpConsoleTest, DuplicateOpensAConsoleInANewWindow)
{
    console.hold(true);
    ASSERT_TRUE(model->openSFTPConsole(sshProfile()));
    ASSERT_TRUE(launchedTimes(1)); // one record at a time in the fake's file
    ASSERT_TRUE(model->duplicateSession());
    ASSERT_EQ(model->terminalWindows().size(), 2u);
    const app::SessionWorkspace &copy = model->terminalWindows()[1]->workspace();
    EXPECT_EQ(model->terminalController(), model->terminalWindows()[1].get());
    EXPECT_TRUE(copy.sftpConsole);
    EXPECT_EQ(copy.profile, model->terminalWindows()[0]->workspace().profile);
    ASSERT_TRUE(launchedTimes(2));
    EXPECT_EQ(console.launches()[1].arguments, console.launches()[0].arguments);
    model->disconnectAll();
}

} // namespace
