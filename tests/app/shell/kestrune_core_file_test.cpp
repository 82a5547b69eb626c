/*
 * The built kestrune started as a user's shell with core files allowed would start it, in a
 * private world of its own: it lowers its own core-file limit (the hard limit stays for the
 * shells it runs) and a crash leaves no core file in its working folder.
 */
#include "../qt_application.h"
#include "private_world.h"

#include "../../kit/kit_test_support.h"
#include "../../shared/core_files.h"
#include "../../shared/test_paths.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include <csignal>
#include <filesystem>
#include <sys/stat.h>

using namespace std::chrono_literals;

namespace {

TEST(KestruneCoreFiles, TheProgramLowersItsLimitAndACrashWritesNoCore)
{
    app_test::ensureApplication();
    kit_test::TemporaryFolder root;
    const QProcessEnvironment environment = app_test::privateWorld(root.path());
    std::filesystem::create_directory(root.path() / "work");

    QProcess kestrune;
    kestrune.setProcessEnvironment(environment);
    kestrune.setProgram(QString::fromStdString(test_support::binaryDir() + "/bin/kestrune"));
    kestrune.setWorkingDirectory(QString::fromStdString((root.path() / "work").string()));
    kestrune.setStandardInputFile(QProcess::nullDevice());
    kestrune.setChildProcessModifier([] {
        if (!test_support::allowCoreFiles())
            _exit(125);
    });
    kestrune.start();
    ASSERT_TRUE(kestrune.waitForStarted(30'000));
    const pid_t pid = static_cast<pid_t>(kestrune.processId());
    // Set at once at start; the configuration window is on screen soon after.
    EXPECT_TRUE(app_test::waitUntil([&] { return test_support::coreFileLimits(pid) == "0 unlimited"; }, 30s))
        << test_support::coreFileLimits(pid);

    ::kill(pid, SIGABRT);
    ASSERT_TRUE(kestrune.waitForFinished(30'000));
    EXPECT_EQ(kestrune.exitStatus(), QProcess::CrashExit);
    EXPECT_TRUE(std::filesystem::is_empty(root.path() / "work")) << "a core file";
}

} // namespace
