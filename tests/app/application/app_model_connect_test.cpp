/*
 * AppModel's launchers against a fake connection helper that records its arguments and
 * environment: the per-kind launch, Open's name, the failure sentences and where they go, the
 * existing-log question asked only once nothing else can refuse (a user certificate that does
 * not fit the key among them) and asked before an imported session writes into a file already
 * there, a log path that is no regular file refused at once, close on exit, the local terminal's
 * shell, and where the helper is looked for.
 */
#include "../import/import_fixtures.h"
#include "../keys/key_test_support.h"
#include "../model/fake_helper.h"

#include "../qt_application.h"

#include "../../shared/fifo_reader.h"

#include "app/model/helper_programs.h"
#include "app/session/session_workspace.h"
#include "app/settings/existing_log_question.h"
#include "app/window/terminal_host_window.h"
#include "app/window/terminal_window_controller.h"

#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <fstream>

using namespace std::chrono_literals;

namespace {

using app_test::LaunchTest;
using app_test::ScopedVariable;
using kit::ConnectionKind;

kit::ConnectionProfile profileOf(ConnectionKind kind, const std::string &host = "host.example")
{
    return kit::ConnectionProfile("", kind, host, std::nullopt, "me", "", 9600);
}

// Answers the existing-log question with the button of that text, counting the questions.
class LogAnswer {
public:
    explicit LogAnswer(QString button)
        : previous_(app::setExistingLogPrompter([this, button](QMessageBox &alert) {
              ++asked;
              for (QAbstractButton *each : alert.buttons())
                  if (each->text() == button)
                      return each;
              return static_cast<QAbstractButton *>(nullptr);
          }))
    {
    }
    ~LogAnswer() { app::setExistingLogPrompter(std::move(previous_)); }
    int asked = 0;

private:
    app::ExistingLogPrompter previous_;
};

TEST_F(LaunchTest, EachKindStartsTheHelperWithItsArgumentsAndNativeFlags)
{
    struct Case {
        ConnectionKind kind;
        std::string host;
        bool serial, ssh;
    };
    const std::vector<Case> cases = {
        {ConnectionKind::ssh, "host.example", false, true},
        {ConnectionKind::serial, "/dev/ttyS0", true, false},
        {ConnectionKind::raw, "host.example", false, false},
        {ConnectionKind::telnet, "host.example", false, false},
        {ConnectionKind::rlogin, "host.example", false, false},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case &c = cases[i];
        kit::ConnectionProfile profile = profileOf(c.kind, c.host);
        profile.name = "  named  ";
        profile.closeOnExit = kit::CloseOnExit::never;
        model->setConnectionError("earlier");
        ASSERT_TRUE(model->connect(profile)) << i << " " << model->connectionError().value_or("");
        EXPECT_EQ(model->connectionError(), std::nullopt);

        app::TerminalWindowController &window = *model->terminalWindows().back();
        EXPECT_EQ(model->terminalController(), &window);
        app::TerminalSession &session = window.workspace().session();
        EXPECT_EQ(model->session(), &session);
        ASSERT_TRUE(ended(session));
        EXPECT_EQ(session.title(), "named");
        const kit::ConnectionProfile validated = profile.validated(false);
        EXPECT_EQ(window.workspace().profile, validated);
        EXPECT_FALSE(window.workspace().wasLocal);
        EXPECT_EQ(session.sshServerIdentity(),
                  c.ssh ? std::optional<std::string>("host.example:22") : std::nullopt);

        const std::vector<app_test::HelperLaunch> launches = helper.launches();
        ASSERT_EQ(launches.size(), i + 1);
        const app_test::HelperLaunch &launch = launches.back();
        EXPECT_EQ(launch.arguments, validated.trelkArguments()) << i;
        EXPECT_TRUE(launch.has("TIDEWELL_EVENT_FD")) << i;
        EXPECT_EQ(launch.has("TIDEWELL_NATIVE_SERIAL"), c.serial) << i;
        for (const char *key : {"TIDEWELL_NATIVE_REKEY", "TIDEWELL_NATIVE_HOSTKEYS", "TIDEWELL_NATIVE_AUTH",
                                "TIDEWELL_NATIVE_WARNINGS"})
            EXPECT_EQ(launch.has(key), c.ssh) << i << " " << key;
        EXPECT_EQ(launch.environment.at("ZIVADURO"), model->storageDirectory().string());
    }
    EXPECT_EQ(model->terminalWindows().size(), cases.size());
}

TEST_F(LaunchTest, OpenTakesTheSavedNameExceptDefaultSettings)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Default Settings", "draft.example"}, {"Work box", "Work box"}, {"", "draft.example"}};
    for (const auto &[savedName, title] : cases) {
        model->updateDraft([](kit::ConnectionProfile &draft) {
            draft = profileOf(ConnectionKind::telnet, "draft.example");
            draft.name = "ignored";
        });
        model->setSavedName(savedName);
        model->openDraft();
        ASSERT_NE(model->session(), nullptr) << savedName;
        EXPECT_EQ(model->session()->title(), title);
    }
}

TEST_F(LaunchTest, FailuresGoToTheConfigurationWindowAndOpenNothing)
{
    kit_test::TemporaryFolder files;
    const std::filesystem::path readable = files / "key.qkf";
    kit_test::writeFile(readable, "key");
    const std::string missing = (files / "missing.qkf").string();

    const auto withJumpKey = [&](kit::ConnectionProfile profile, const std::string &path) {
        kit::ConnectionOptions options = profile.connectionOptions();
        kit::ProxyOptions proxy;
        proxy.method = kit::ProxyMethod::sshJump;
        proxy.host = "jump.example";
        proxy.jumpPrivateKeyPath = path;
        options.proxy = proxy;
        profile.setConnectionOptions(options);
        return profile;
    };
    kit::ConnectionProfile sshWithMissingKey = profileOf(ConnectionKind::ssh);
    sshWithMissingKey.privateKeyPath = missing;
    kit::ConnectionProfile privateAgent = profileOf(ConnectionKind::ssh);
    kit::ConnectionOptions agentOptions;
    agentOptions.agentSource = kit::AgentSource::tidewell;
    privateAgent.setConnectionOptions(agentOptions);

    const std::string jumpSentence = "The jump host private-key file cannot be read. Choose an "
                                     "existing QKF file under Connection \u2192 Proxy.";
    const std::string keySentence = "The private-key file cannot be read. Choose an existing QKF file.";
    const std::vector<std::pair<kit::ConnectionProfile, std::string>> cases = {
        {profileOf(ConnectionKind::ssh, ""), "Enter a host name or device path."},
        {sshWithMissingKey, keySentence},
        {withJumpKey(sshWithMissingKey, missing), jumpSentence}, // the jump key is checked first
        {privateAgent, "The Kestrune agent is not running. Start it under Tools \u2192 SSH Agent, or choose "
                       "Environment agent in SSH \u2192 Auth."},
    };
    QWidget configuration;
    model->setConfigurationWindow(&configuration);
    for (const auto &[profile, sentence] : cases) {
        const int focusRequests = model->configurationFocusRequest();
        EXPECT_FALSE(model->connect(profile)) << sentence;
        EXPECT_EQ(model->connectionError(), sentence);
        EXPECT_TRUE(configuration.isVisible());
        EXPECT_EQ(model->configurationFocusRequest(), focusRequests + 1);
    }
    EXPECT_TRUE(model->terminalWindows().empty());
    EXPECT_TRUE(helper.launches().empty());

    // Other kinds never look at the private-key path; an SSH profile with a readable key or
    // with none at all passes.
    kit::ConnectionProfile telnet = profileOf(ConnectionKind::telnet);
    telnet.privateKeyPath = missing;
    kit::ConnectionProfile sshWithKey = withJumpKey(profileOf(ConnectionKind::ssh), readable);
    sshWithKey.privateKeyPath = readable.string();
    for (const kit::ConnectionProfile &profile : {telnet, sshWithKey, profileOf(ConnectionKind::ssh)})
        EXPECT_TRUE(model->connect(profile)) << model->connectionError().value_or("");
    EXPECT_FALSE(configuration.isVisible()) << "a session in a window hides it";
    model->setConfigurationWindow(nullptr);
}

TEST_F(LaunchTest, AMissingHelperIsReportedAndNeverLookedForOnPath)
{
    helper.remove();
    const ScopedVariable path("PATH", helper.directory().string() + ":/usr/bin:/bin");
    EXPECT_FALSE(model->connect(profileOf(ConnectionKind::raw)));
    EXPECT_EQ(model->connectionError(), "The terminal helper is missing. Rebuild or reinstall Kestrune.");
    EXPECT_TRUE(model->terminalWindows().empty());
}

// Every refusal comes before the log is opened: the question is never asked and an old log is
// never emptied for a session that does not start.
TEST_F(LaunchTest, AnOldLogSurvivesEveryRefusal)
{
    kit_test::TemporaryFolder files;
    const std::filesystem::path log = files / "session.log";
    kit_test::writeFile(log, "old log\n");
    kit::ConnectionProfile profile = profileOf(ConnectionKind::telnet);
    kit::LoggingOptions logging;
    logging.mode = kit::SessionLogMode::printable;
    logging.path = log.string();
    profile.setLoggingOptions(logging);
    const LogAnswer overwrite(QStringLiteral("Overwrite"));

    // Restarting into a window that has closed in the meantime.
    helper.exitWith(1);
    profile.closeOnExit = kit::CloseOnExit::never;
    kit::ConnectionProfile first = profile;
    first.logging.reset();
    ASSERT_TRUE(model->connect(first));
    app::TerminalWindowController *closed = &onlyWindow();
    ASSERT_TRUE(ended(closed->workspace().session()));
    closed->window()->close();
    ASSERT_TRUE(model->terminalWindows().empty());
    EXPECT_FALSE(model->connect(profile, closed));
    EXPECT_EQ(model->connectionError(), std::nullopt) << "dropped without a report";

    // A profile that chooses the private agent, and a helper that has gone.
    kit::ConnectionProfile privateAgent = profile;
    privateAgent.kind = kit::ConnectionKind::ssh;
    privateAgent.port = 22;
    kit::ConnectionOptions options;
    options.agentSource = kit::AgentSource::tidewell;
    privateAgent.setConnectionOptions(options);
    EXPECT_FALSE(model->connect(privateAgent));
    helper.remove();
    EXPECT_FALSE(model->connect(profile));
    {
        const ScopedVariable shell("SHELL", (files / "no-such-shell").string());
        model->localTerminal(kit::TerminalOptions{}, logging);
    }
    EXPECT_EQ(overwrite.asked, 0);
    EXPECT_EQ(kit_test::readFile(log), "old log\n");
}

// The built generator sits beside the fake connection helper, where the model looks for it.
TEST_F(LaunchTest, AUserCertificateForAnotherKeyStartsNothing)
{
    std::filesystem::create_symlink(key_test::quorlet, helper.directory() / app::quorletName);
    kit_test::TemporaryFolder files;
    const std::filesystem::path key = files / "mine.qkf";
    const std::filesystem::path other = files / "other.qkf";
    for (const auto &path : {key, other})
        app::KeyTool::generate(key_test::quorlet, kit::KeyAlgorithm::ed25519, "", path, std::nullopt,
                               kit::QKFVersion::current, 0);
    const std::filesystem::path authority = key_test::certificateAuthority(files.path());
    const std::filesystem::path log = files / "session.log";
    kit_test::writeFile(log, "old log\n");

    kit::ConnectionProfile profile = profileOf(ConnectionKind::ssh);
    profile.privateKeyPath = key.string();
    profile.closeOnExit = kit::CloseOnExit::never;
    kit::ConnectionOptions options;
    options.userCertificatePath = key_test::signedCertificate(authority, other, "other", "-1h:+1h").string();
    profile.setConnectionOptions(options);
    kit::LoggingOptions logging;
    logging.mode = kit::SessionLogMode::printable;
    logging.path = log.string();
    profile.setLoggingOptions(logging);
    const LogAnswer overwrite(QStringLiteral("Overwrite"));
    QWidget configuration;
    model->setConfigurationWindow(&configuration);

    EXPECT_FALSE(model->connect(profile));
    EXPECT_EQ(model->connectionError(),
              "The certificate does not match the selected private key. Choose the certificate "
              "issued for that key.");
    EXPECT_TRUE(configuration.isVisible());
    EXPECT_TRUE(helper.launches().empty());
    EXPECT_TRUE(model->terminalWindows().empty());
    EXPECT_EQ(overwrite.asked, 0);
    EXPECT_EQ(kit_test::readFile(log), "old log\n");

    // The certificate issued for the key lets the same profile start.
    options.userCertificatePath = key_test::signedCertificate(authority, key, "mine", "-1h:+1h").string();
    profile.setConnectionOptions(options);
    ASSERT_TRUE(model->connect(profile)) << model->connectionError().value_or("");
    ASSERT_TRUE(ended(onlyWindow().workspace().session()));
    EXPECT_EQ(helper.launches().size(), 1u);
    model->setConfigurationWindow(nullptr);
}

TEST_F(LaunchTest, CancellingTheLogQuestionKeepsTheLogAndSaysWhere)
{
    kit_test::TemporaryFolder files;
    const std::filesystem::path log = files / "session.log";
    kit_test::writeFile(log, "old log\n");
    kit::ConnectionProfile profile = profileOf(ConnectionKind::raw);
    profile.closeOnExit = kit::CloseOnExit::never;
    ASSERT_TRUE(model->connect(profile));
    app::TerminalWindowController &window = onlyWindow();
    ASSERT_TRUE(ended(window.workspace().session()));

    kit::LoggingOptions logging;
    logging.mode = kit::SessionLogMode::printable;
    logging.path = log.string();
    profile.setLoggingOptions(logging);
    const LogAnswer cancel(QStringLiteral("Cancel"));
    const std::string sentence = "Session opening was cancelled; the existing log file was preserved.";

    EXPECT_FALSE(model->connect(profile));
    EXPECT_EQ(model->connectionError(), sentence);
    model->setConnectionError(std::nullopt);
    app::TerminalSession *ended = &window.workspace().session();
    EXPECT_FALSE(model->connect(profile, &window));
    EXPECT_EQ(&window.workspace().session(), ended);
    EXPECT_EQ(ended->state(), "Restart failed: " + sentence);
    EXPECT_EQ(model->connectionError(), std::nullopt);
    EXPECT_EQ(cancel.asked, 2);
    EXPECT_EQ(kit_test::readFile(log), "old log\n");
    EXPECT_EQ(helper.launches().size(), 1u);
}

// An export that says "append to authorized_keys" gets the question, not the peer's key line.
TEST_F(LaunchTest, AnImportedLogIntoAnExistingFileAsksBeforeWriting)
{
    kit_test::TemporaryFolder files;
    const std::filesystem::path keys = files / "authorized_keys";
    kit_test::writeFile(keys, "ssh-ed25519 AAAA mine\n");
    const std::filesystem::path exported = files / "export.reg";
    kit_test::writeFile(
        exported, kit_test::exportOf({kit_test::session(
                      "raw", {kit_test::str("Protocol", "raw"), kit_test::str("HostName", "peer.example"),
                              kit_test::dword("LogType", 2), kit_test::str("LogFileName", keys.string()),
                              kit_test::dword("LogFileClash", 0), kit_test::dword("LogHeader", 0)})}));
    app::Task<> reading =
        model->previewImportSessions(exported, kit::WindowsSessionEncoding::utf8, {}, false, false);
    ASSERT_EQ(app_test::failureOf(reading), "");
    ASSERT_TRUE(model->importPreview());
    model->importSessions(model->importPreview()->archive, kit::SessionImportPolicy::keepExisting, nullptr);
    ASSERT_EQ(model->connections().size(), 1u);
    const kit::ConnectionProfile imported = model->connections()[0];

    const LogAnswer cancel(QStringLiteral("Cancel"));
    EXPECT_FALSE(model->connect(imported));
    EXPECT_EQ(cancel.asked, 1);
    EXPECT_EQ(model->connectionError(),
              "Session opening was cancelled; the existing log file was preserved.");
    EXPECT_EQ(kit_test::readFile(keys), "ssh-ed25519 AAAA mine\n");
    EXPECT_TRUE(helper.launches().empty());
}

// A log path that names no regular file is refused at once with the log's sentence: a FIFO
// nobody reads never holds up the main thread, and a link that leads nowhere creates nothing.
TEST_F(LaunchTest, ALogAtAFifoOrADanglingLinkIsRefusedAtOnceAndSaysWhy)
{
    kit_test::TemporaryFolder files;
    const std::string fifo = (files / "fifo").string();
    ASSERT_TRUE(test_support::makeFifo(fifo));
    const std::filesystem::path dangling = files / "dangling";
    std::filesystem::create_symlink(files / "never-named", dangling);
    const LogAnswer overwrite(QStringLiteral("Overwrite"));
    QWidget configuration;
    model->setConfigurationWindow(&configuration);

    for (const std::string &path : {fifo, dangling.string()}) {
        kit::ConnectionProfile profile = profileOf(ConnectionKind::raw);
        kit::LoggingOptions logging;
        logging.mode = kit::SessionLogMode::printable;
        logging.path = path;
        profile.setLoggingOptions(logging);
        bool timerFired = false;
        QTimer::singleShot(0, [&] { timerFired = true; });
        test_support::FifoReaderIfBlocked reader(fifo);
        EXPECT_FALSE(model->connect(profile));
        reader.returned();
        EXPECT_FALSE(reader.neededReader()) << "opening the log waited for a reader";
        EXPECT_EQ(model->connectionError(), "Error writing session log (ASCII mode) to file: " + path);
        EXPECT_TRUE(configuration.isVisible());
        app_test::drainEventQueue();
        EXPECT_TRUE(timerFired) << path;
    }
    EXPECT_FALSE(std::filesystem::exists(files / "never-named"));
    EXPECT_EQ(overwrite.asked, 0);
    EXPECT_TRUE(helper.launches().empty());
    EXPECT_TRUE(model->terminalWindows().empty());

    // The application goes on: the next session opens (its window kept, so the session outlives
    // its end).
    kit::ConnectionProfile next = profileOf(ConnectionKind::raw);
    next.closeOnExit = kit::CloseOnExit::never;
    ASSERT_TRUE(model->connect(next)) << model->connectionError().value_or("");
    ASSERT_TRUE(ended(onlyWindow().workspace().session()));
    EXPECT_EQ(helper.launches().size(), 1u);
    model->setConfigurationWindow(nullptr);
}

TEST_F(LaunchTest, CloseOnExitFollowsThePolicyAndTheStatus)
{
    struct Case {
        std::optional<kit::CloseOnExit> policy;
        int status;
        bool closes;
    };
    const std::vector<Case> cases = {
        {kit::CloseOnExit::always, 0, true}, {kit::CloseOnExit::always, 1, true},
        {kit::CloseOnExit::clean, 0, true},  {kit::CloseOnExit::clean, 1, false},
        {kit::CloseOnExit::never, 0, false}, {std::nullopt, 0, false},
    };
    for (const Case &c : cases) {
        helper.exitWith(c.status);
        kit::ConnectionProfile profile = profileOf(ConnectionKind::telnet);
        profile.closeOnExit = c.policy;
        ASSERT_TRUE(model->connect(profile));
        QPointer<app::TerminalSession> session = &model->terminalWindows().back()->workspace().session();
        const std::size_t windows = model->terminalWindows().size();
        EXPECT_TRUE(app_test::waitUntil(
            [&] { return !session || (!session->isRunning() && !session->hasChildProcess()); }, 10s));
        app_test::drainEventQueue();
        EXPECT_EQ(model->terminalWindows().size(), c.closes ? windows - 1 : windows)
            << int(c.policy.value_or(kit::CloseOnExit::never)) << " " << c.status;
    }

    // A session whose log failed keeps its window, so the log error stays in view.
    helper.exitWith(0);
    kit::ConnectionProfile profile = profileOf(ConnectionKind::telnet);
    profile.closeOnExit = kit::CloseOnExit::always;
    kit_test::TemporaryFolder files;
    kit::LoggingOptions logging;
    logging.mode = kit::SessionLogMode::raw;
    logging.path = (files / "full.log").string();
    logging.existingFile = kit::ExistingLogFile::append;
    logging.includeHeader = false;
    profile.setLoggingOptions(logging);
    ASSERT_TRUE(model->connect(profile)) << model->connectionError().value_or("");
    app::TerminalWindowController &window = *model->terminalWindows().back();
    {
        const kit_test::FileSizeLimit full(0); // the helper's output cannot be written to the log
        ASSERT_TRUE(ended(window.workspace().session()));
    }
    app_test::drainEventQueue();
    EXPECT_TRUE(window.workspace().session().loggingError().has_value());
    EXPECT_EQ(model->terminalWindows().back().get(), &window);
}

TEST_F(LaunchTest, ALocalTerminalRunsTheLoginShellWithoutTheHelperChannel)
{
    kit_test::TemporaryFolder files;
    const std::filesystem::path shell = files / "shell";
    helper.install(shell);
    const ScopedVariable variable("SHELL", shell.string());
    kit::TerminalOptions options;
    options.keepWindowOnTop = true;
    model->setConnectionError("earlier");
    model->localTerminal(options);
    ASSERT_EQ(model->connectionError(), std::nullopt);

    app::SessionWorkspace &workspace = onlyWindow().workspace();
    EXPECT_EQ(workspace.session().title(), "Local Terminal");
    EXPECT_TRUE(workspace.wasLocal);
    EXPECT_EQ(workspace.localOptions, options);
    EXPECT_EQ(workspace.profile, std::nullopt);
    ASSERT_TRUE(ended(workspace.session()));
    app_test::drainEventQueue();
    EXPECT_EQ(model->terminalWindows().size(), 1u) << "a local terminal never closes itself";

    std::ifstream in(files / "record");
    std::string record((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(record.find("\narg:-l\nenv:"), std::string::npos) << record;
    EXPECT_EQ(record.find("TIDEWELL_"), std::string::npos) << record;
}

TEST(LocalShell, VerificationRunsUsePosixBashThenSHELLThenTheAccountsShell)
{
    struct Case {
        bool verification;
        std::optional<std::string> variable, account;
        app::LocalShell expected;
    };
    const std::vector<Case> cases = {
        {true,
         "/bin/zsh",
         "/bin/zsh",
         {"/bin/bash", {"--posix", "-i"}, {"ENV"}, "set enable-bracketed-paste off\n"}},
        {false, "/bin/bash", "/bin/zsh", {"/bin/bash", {"-l"}}},
        {false, "", "/bin/zsh", {"/bin/zsh", {"-l"}}},
        {false, std::nullopt, std::nullopt, {"/bin/sh", {"-l"}}},
    };
    for (const Case &c : cases) {
        const app::LocalShell shell = app::localShellFor(c.verification, c.variable, c.account);
        EXPECT_EQ(shell.path, c.expected.path);
        EXPECT_EQ(shell.arguments, c.expected.arguments);
        EXPECT_EQ(shell.unsetVariables, c.expected.unsetVariables);
        EXPECT_EQ(shell.inputrc, c.expected.inputrc);
    }
}

TEST(HelperPrograms, TheHelperSitsInLibexecBesideBin)
{
    EXPECT_EQ(app::helperDirectoryBeside("/opt/kestrune/bin"), "/opt/kestrune/libexec/kestrune");
}

} // namespace
