/*
 * The built kestrune started while another instance runs, in a private world whose runtime
 * folder holds that instance's socket (the test's own SingleInstance): a plain start hands over
 * to it and ends, but a start for verification never does; without a usable APP_STORE it
 * refuses with its sentence and status 1, and the running instance hears nothing.
 */
#include "../../kit/kit_test_support.h"
#include "../qt_application.h"
#include "private_world.h"

#include "app/shell/single_instance.h"
#include "app/verification/core/run_if_requested.h"
#include "../../shared/test_paths.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include <filesystem>

using namespace std::chrono_literals;

namespace {

class SecondStart : public testing::Test {
protected:
    void SetUp() override
    {
        app_test::ensureApplication();
        environment = app_test::privateWorld(root.path());
        QObject::connect(&running, &app::SingleInstance::reopenRequested, [this] { ++reopened; });
        ASSERT_EQ(running.claim(), app::SingleInstance::Claim::primary);
    }

    // Runs the program to its end, serving the running instance meanwhile; answers whether it
    // ended within the time.
    bool start(const QStringList &arguments)
    {
        kestrune.setProcessEnvironment(environment);
        kestrune.setProgram(QString::fromStdString(test_support::binaryDir() + "/bin/kestrune"));
        kestrune.setArguments(arguments);
        kestrune.setStandardInputFile(QProcess::nullDevice());
        kestrune.start();
        if (!kestrune.waitForStarted(30'000))
            return false;
        return app_test::waitUntil([this] { return kestrune.state() == QProcess::NotRunning; }, 60s);
    }

    kit_test::TemporaryFolder root;
    QProcessEnvironment environment;
    app::SingleInstance running{
        QString::fromStdString((root.path() / "runtime" / "kestrune-instance").string())};
    int reopened = 0;
    QProcess kestrune;
};

TEST_F(SecondStart, APlainStartHandsOverToTheRunningInstance)
{
    ASSERT_TRUE(start({}));
    EXPECT_EQ(kestrune.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(kestrune.exitCode(), 0);
    EXPECT_TRUE(app_test::waitUntil([this] { return reopened == 1; }, 5s));
}

TEST_F(SecondStart, AVerificationStartNeverHandsOverAndRefusesWithoutAStore)
{
    const struct {
        const char *name;
        QStringList arguments;
        std::vector<std::pair<const char *, const char *>> variables;
    } cases[] = {
        {"--selftest without a store", {"--selftest"}, {}},
        {"a snapshot without a store", {}, {{"APP_SNAPSHOT", "/tmp/kestrune-second-start"}}},
        {"--selftest with a store outside /tmp", {"--selftest"}, {{"APP_STORE", "/var/tmp/kestrune-store"}}},
        {"a snapshot with a relative store", {}, {{"APP_SNAPSHOT", ""}, {"APP_STORE", "tmp/store"}}},
    };
    for (const auto &c : cases) {
        const QProcessEnvironment plain = environment;
        for (const auto &[name, value] : c.variables)
            environment.insert(name, value);
        ASSERT_TRUE(start(c.arguments)) << c.name;
        environment = plain;
        EXPECT_EQ(kestrune.exitStatus(), QProcess::NormalExit) << c.name;
        EXPECT_EQ(kestrune.exitCode(), 1) << c.name;
        EXPECT_TRUE(kestrune.readAllStandardError().contains(app::verification::refusalLine)) << c.name;
        EXPECT_TRUE(kestrune.readAllStandardOutput().isEmpty()) << c.name;
        app_test::drainEventQueue();
        EXPECT_EQ(reopened, 0) << c.name << ": the running instance was asked";
    }
}

} // namespace
