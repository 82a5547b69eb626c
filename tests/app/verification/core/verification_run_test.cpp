/*
 * Verification runs of the built kestrune, as a child on the offscreen platform in a private
 * world of its own: refused starts, the "updates" suite, the waits, the default self-test with
 * its "control-event" end and trace lines, and the entries this build lacks. Each run ends by
 * itself; the deadline only guards against a hang.
 */
#include "app/updates/app_updates.h"
#include "app/updates/update_feed.h"

#include "../../qt_application.h"
#include "../../../shared/test_paths.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace {

struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

std::vector<std::string> linesOf(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

std::string lastLine(const std::string &text)
{
    std::string trimmed = text;
    while (!trimmed.empty() && trimmed.back() == '\n')
        trimmed.pop_back();
    const auto newline = trimmed.rfind('\n');
    return newline == std::string::npos ? trimmed : trimmed.substr(newline + 1);
}

class VerificationRunTest : public testing::Test {
protected:
    static void SetUpTestSuite() { app_test::ensureApplication(); }

    void SetUp() override
    {
        std::string pattern = "/tmp/kestrune-run-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        root = pattern;
        for (const char *folder : {"home", "config", "data", "runtime"})
            std::filesystem::create_directory(root / folder);
        ::chmod((root / "runtime").c_str(), 0700);
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    std::string store() const { return (root / "store" / "connections.json").string(); }

    // Runs kestrune with the given arguments and APP_ variables (an empty value in `unset`
    // removes it), nothing of this process's APP_ variables, and HOME and XDG inside the run.
    RunResult run(const QStringList &arguments, const std::map<QString, QString> &variables)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const QString &name : environment.keys())
            if (name.startsWith(QStringLiteral("APP_")))
                environment.remove(name);
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("HOME", QString::fromStdString((root / "home").string()));
        environment.insert("XDG_CONFIG_HOME", QString::fromStdString((root / "config").string()));
        environment.insert("XDG_DATA_HOME", QString::fromStdString((root / "data").string()));
        environment.insert("XDG_RUNTIME_DIR", QString::fromStdString((root / "runtime").string()));
        for (const auto &[name, value] : variables)
            environment.insert(name, value);

        QProcess process;
        process.setProcessEnvironment(environment);
        process.setProgram(QString::fromStdString(test_support::binaryDir() + "/bin/kestrune"));
        process.setArguments(arguments);
        process.setStandardInputFile(QProcess::nullDevice());
        process.start();
        RunResult result;
        if (!process.waitForStarted(30'000) || !process.waitForFinished(120'000)) {
            process.kill();
            process.waitForFinished(5'000);
            ADD_FAILURE() << "kestrune did not end: " << process.readAllStandardOutput().toStdString();
            return result;
        }
        result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.out = process.readAllStandardOutput().toStdString();
        result.err = process.readAllStandardError().toStdString();
        return result;
    }

    std::filesystem::path root;
};

TEST_F(VerificationRunTest, RefusedStartsSayWhyOnStandardErrorOnlyAndEndWithOne)
{
    std::filesystem::create_directory(root / "shared");
    ::chmod((root / "shared").c_str(), 0770);
    const struct {
        const char *name;
        std::map<QString, QString> variables;
        QStringList arguments;
    } cases[] = {
        {"a store under /var/tmp", {{"APP_STORE", "/var/tmp/x"}}, {"--selftest"}},
        {"a store climbing out of /tmp",
         {{"APP_STORE", "/tmp/../var/tmp/x/connections.json"}},
         {"--selftest"}},
        {"a group-writable data folder",
         {{"APP_STORE", QString::fromStdString((root / "shared" / "connections.json").string())}},
         {"--selftest"}},
        {"a snapshot with a relative store", {{"APP_STORE", "x/connections.json"}, {"APP_SNAPSHOT", ""}}, {}},
    };
    for (const auto &c : cases) {
        const RunResult result = run(c.arguments, c.variables);
        EXPECT_EQ(result.status, 1) << c.name;
        EXPECT_EQ(result.out, "") << c.name;
        EXPECT_EQ(lastLine(result.err), "Refusing verification without an APP_STORE in /tmp.") << c.name;
    }
}

TEST_F(VerificationRunTest, UpdatesSuitePassesInABuildWithAFeed)
{
    const RunResult result = run(
        {"--selftest"}, {{"APP_STORE", QString::fromStdString(store())}, {"APP_SELFTEST_SUITE", "updates"}});
    // The suite can pass only where the build names a feed; the test build does (scripts/test).
    if (app::configuredFeed(app::AppUpdates::buildFeedValue())) {
        EXPECT_EQ(result.out, "PASS isolated public update feed and native menu disabled\nSELFTEST PASS\n");
        EXPECT_EQ(result.status, 0) << result.err;
    } else {
        EXPECT_EQ(result.out, "FAIL update isolation or native menu\nSELFTEST FAIL\n");
        EXPECT_EQ(result.status, 1) << result.err;
    }
}

TEST_F(VerificationRunTest, EntriesThisBuildLacksEndAsNotImplemented)
{
    const QString snapshots = QString::fromStdString((root / "snapshots").string());
    const struct {
        const char *name;
        std::map<QString, QString> variables;
        QStringList arguments;
        const char *line;
    } cases[] = {
        {"an SSH-authentication self-test key",
         {{"APP_SELFTEST_SUITE", "ssh-failures"}},
         {"--selftest"},
         "FAIL not implemented: ssh-failures"},
        {"a managed-agent self-test key",
         {{"APP_SELFTEST_SUITE", "agent-quit"}},
         {"--selftest"},
         "FAIL not implemented: agent-quit"},
        {"a snapshot key",
         {{"APP_SNAPSHOT", snapshots}, {"APP_SNAPSHOT_SUITE", "ssh-session"}},
         {},
         "FAIL not implemented: ssh-session"},
        {"a snapshot run ignores the self-test suite",
         {{"APP_SNAPSHOT", snapshots},
          {"APP_SNAPSHOT_SUITE", "ssh-failures"},
          {"APP_SELFTEST_SUITE", "updates"}},
         {"--selftest"},
         "FAIL not implemented: ssh-failures"},
    };
    for (const auto &c : cases) {
        std::map<QString, QString> variables = c.variables;
        variables.emplace("APP_STORE", QString::fromStdString(store()));
        const RunResult result = run(c.arguments, variables);
        EXPECT_EQ(result.out, std::string(c.line) + "\n") << c.name << "\n" << result.err;
        EXPECT_EQ(result.status, 1) << c.name;
        // The dispatch creates nothing.
        EXPECT_FALSE(std::filesystem::exists(root / "snapshots")) << c.name;
    }
}

TEST_F(VerificationRunTest, AThirdRefusalOfTheBrokerEndsTheRunWithOne)
{
    const auto broker = root / "broker";
    std::filesystem::create_directory(broker);
    QProcess fake;
    fake.start(QStringLiteral("/usr/bin/python3"),
               {QString::fromStdString(test_support::testData() + "/fake_capture_broker.py"),
                QString::fromStdString(broker.string()), QStringLiteral("1")});
    ASSERT_TRUE(fake.waitForStarted(10'000));
    const auto snapshots = root / "snapshots";
    const RunResult result = run({}, {{"APP_STORE", QString::fromStdString(store())},
                                      {"APP_SNAPSHOT", QString::fromStdString(snapshots.string())},
                                      {"APP_SNAPSHOT_SUITE", "configuration-layout"},
                                      {"APP_CAPTURE_BROKER_DIR", QString::fromStdString(broker.string())}});
    fake.kill();
    fake.waitForFinished(10'000);

    EXPECT_EQ(result.status, 1) << result.out << result.err;
    EXPECT_EQ(result.out.rfind("Configuration content bounds: Optional((556.0, 568.0)); window: (", 0), 0u)
        << result.out;
    EXPECT_EQ(lastLine(result.out), "SNAPSHOT failed " + (snapshots / "session-light.png").string());
    std::size_t requests = 0;
    for (const auto &entry : std::filesystem::directory_iterator(broker))
        requests += entry.path().extension() == ".json";
    EXPECT_EQ(requests, 3u);
    // The sidecar of each attempt, and no image: the broker took none.
    EXPECT_TRUE(std::filesystem::is_regular_file(snapshots / "session-light-layout.json"));
    EXPECT_FALSE(std::filesystem::exists(snapshots / "session-light.png"));
}

TEST_F(VerificationRunTest, WaitsAnnounceThemselvesAndPassAtOnceWhenTheirConditionHolds)
{
    std::filesystem::create_directory(root / "ready");
    const RunResult result =
        run({"--selftest"}, {{"APP_STORE", QString::fromStdString(store())},
                             {"APP_SELFTEST_SUITE", "ssh-failures"},
                             {"APP_VERIFY_WAIT_FOR_ACTIVE", "1"},
                             {"APP_VERIFY_READY_FILE", QString::fromStdString((root / "ready").string())}});
    EXPECT_EQ(result.out, "VERIFY waiting for the test app to become active\n"
                          "VERIFY waiting for UI setup to finish\n"
                          "FAIL not implemented: ssh-failures\n")
        << result.err;
    EXPECT_EQ(result.status, 1);
}

TEST_F(VerificationRunTest, ControlEventEndsAfterTheShellsExitAndTracesEveryCheckFirst)
{
    const RunResult result = run({"--selftest"}, {{"APP_STORE", QString::fromStdString(store())},
                                                  {"APP_SELFTEST_SUITE", "control-event"},
                                                  {"APP_VERIFY_TRACE", "1"}});
    const std::vector<std::string> out = linesOf(result.out);
    ASSERT_FALSE(out.empty()) << result.err;
    EXPECT_EQ(out.back(), "SELFTEST PASS") << result.out;
    EXPECT_EQ(result.status, 0) << result.out;
    // Seventeen checks, the last the shell's normal exit; no "Lifecycle" round runs.
    ASSERT_EQ(out.size(), 18u) << result.out;
    EXPECT_EQ(out[16], "PASS normal exit is detected and reaped");
    const std::regex trace("VERIFY TRACE \\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ (.*)");
    std::vector<std::string> traced;
    for (const std::string &line : linesOf(result.err))
        if (std::smatch match; std::regex_match(line, match, trace))
            traced.push_back("PASS " + match[1].str());
    EXPECT_EQ(traced, std::vector<std::string>(out.begin(), out.end() - 1)) << result.err;
}

TEST_F(VerificationRunTest, TheDefaultSelftestRunsEveryGroupOfBothPhasesAndPasses)
{
    // The driver's screen: the window-size groups open 80 x 24 windows that a default offscreen
    // screen of 800 x 600 cannot hold at the fonts they import.
    const std::filesystem::path screen = root / "screen.json";
    std::ofstream(screen)
        << R"({"screens": [{"name": "Fixture", "x": 0, "y": 0, "width": 1920, "height": 1200, )"
           R"("logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
    const RunResult result =
        run({"--selftest"},
            {{"APP_STORE", QString::fromStdString(store())},
             {"QT_QPA_PLATFORM", QString::fromStdString("offscreen:configfile=" + screen.string())}});
    const std::vector<std::string> out = linesOf(result.out);
    ASSERT_GE(out.size(), 2u) << result.err;
    EXPECT_EQ(out.back(), "SELFTEST PASS") << result.out;
    EXPECT_EQ(result.status, 0);
    const auto passed =
        std::ranges::count_if(out, [](const std::string &line) { return line.starts_with("PASS "); });
    // The first phase's 34 and every step and check group of the second phase.
    EXPECT_EQ(passed, 358) << result.out;
    // The live size samples and the skip and manual-gate notices report, they do not judge.
    const auto failed =
        std::ranges::count_if(out, [](const std::string &line) { return line.starts_with("FAIL "); });
    EXPECT_EQ(failed, 0) << result.out;
    EXPECT_TRUE(result.err.find("VERIFY TRACE") == std::string::npos) << "no trace without APP_VERIFY_TRACE";
}

} // namespace
