/*
 * Running a transfer against a fake copy helper that records its arguments and environment and
 * leaves a payload or a resume file where its arguments say: the stage instead of the
 * destination, the launch flags, the titles, the result lines in the terminal and the event log,
 * keep-partial and its resume on Restart Session in the same window, a failed restart reported
 * in the old window, bad input that starts nothing and leaves nothing, and the resume record's
 * files deleted when the window closes and when the application quits.
 */
#include "../model/fake_helper.h"

#include "../qt_application.h"

#include "app/session/session_workspace.h"
#include "app/shell/app_delegate.h"
#include "app/window/terminal_host_window.h"
#include "app/window/terminal_window_controller.h"

#include <regex>
#include <sys/stat.h>

using namespace std::chrono_literals;

namespace {

namespace fs = std::filesystem;
using app_test::HelperLaunch;
using app_test::ScopedVariable;
using kit::FileTransferRequest;
using kit::TransferDirection;
using kit_test::namesIn;
using kit_test::readFile;
using kit_test::writeFile;

const std::string keyUnreadable =
    "The private-key file cannot be read. Choose an existing QKF in Configuration.";
const std::string resumeHint = " Choose Session \u2192 Restart Session to resume.";

std::string failed(int status)
{
    return "Transfer failed (" + std::to_string(status) + "). Review the terminal and Event Log, then retry.";
}

kit::ConnectionProfile sshProfile()
{
    return kit::ConnectionProfile("", kit::ConnectionKind::ssh, "files.example", std::nullopt, "ana", "",
                                  9600);
}

class TransferLaunchTest : public app_test::LaunchTest {
protected:
    fs::path local(const std::string &name) const { return files_ / name; }

    FileTransferRequest download(const std::string &name = "report.txt") const
    {
        return FileTransferRequest(sshProfile(), TransferDirection::download, local(name), "/srv/" + name);
    }

    // Starts the request in a new window and waits for its end.
    app::TerminalSession &run(const FileTransferRequest &request)
    {
        EXPECT_TRUE(model->startTransfer(request)) << model->connectionError().value_or("");
        app::TerminalSession &session = *model->session();
        EXPECT_TRUE(ended(session));
        return session;
    }

    // Restart Session in the current window, waiting for the new session's end.
    app::TerminalSession &restart()
    {
        model->reconnect();
        app::TerminalSession &session = *model->session();
        EXPECT_TRUE(ended(session));
        return session;
    }

    static std::string lastEvent(const app::TerminalSession &session)
    {
        return session.eventLog().events().empty() ? "" : session.eventLog().events().back().message;
    }

    // The result as the transfer terminal shows it and as its event log keeps it.
    static void expectResult(const app::TerminalSession &session, const std::string &message)
    {
        EXPECT_EQ(lastEvent(session), message);
        EXPECT_NE(session.copy(true).find("[Kestrune] " + message), std::string::npos) << session.copy(true);
    }

    HelperLaunch lastLaunch() const
    {
        const std::vector<HelperLaunch> launches = copyHelper.launches();
        return launches.empty() ? HelperLaunch{} : launches.back();
    }

    app_test::FakeHelper copyHelper{environment.root(), "vosk"};
    kit_test::TemporaryFolder files_;
};

} // namespace

TEST_F(TransferLaunchTest, ADownloadRunsTheCopyHelperOnItsStageAndIsPublishedOnSuccess)
{
    FileTransferRequest request = download();
    request.profile.host = " files.example\t"; // the helper gets the validated, trimmed one
    copyHelper.leavePayload("remote bytes");
    model->setConnectionError("earlier");
    app::TerminalSession &session = run(request);

    const HelperLaunch launch = lastLaunch();
    ASSERT_FALSE(launch.arguments.empty());
    const fs::path payload = launch.arguments.back();
    EXPECT_EQ(payload.filename(), "download");
    EXPECT_EQ(payload.parent_path().parent_path(), files_.path());
    EXPECT_TRUE(std::regex_match(payload.parent_path().filename().string(),
                                 std::regex(R"(\.tidewell-transfer-[0-9A-F-]{36})")));
    EXPECT_EQ(launch.arguments, request.arguments(payload.string()));
    EXPECT_EQ(launch.lastPathState, std::nullopt) << "the helper makes the payload itself";
    for (const char *key : {"TIDEWELL_EVENT_FD", "TIDEWELL_NATIVE_HOSTKEYS", "TIDEWELL_NATIVE_AUTH",
                            "TIDEWELL_NATIVE_WARNINGS"})
        EXPECT_TRUE(launch.has(key)) << key;
    EXPECT_FALSE(launch.has("TIDEWELL_NATIVE_REKEY"));
    EXPECT_FALSE(launch.has("TIDEWELL_NATIVE_SERIAL"));
    EXPECT_EQ(launch.environment.at("ZIVADURO"), model->storageDirectory().string());
    EXPECT_EQ(session.sshServerIdentity(), "files.example:22");

    EXPECT_EQ(session.title(), "Download: report.txt");
    const app::SessionWorkspace &workspace = onlyWindow().workspace();
    EXPECT_EQ(workspace.transfer, request);
    EXPECT_EQ(workspace.profile, request.profile) << "the window keeps the request's own";
    EXPECT_FALSE(workspace.wasLocal);
    EXPECT_EQ(workspace.transferResume, nullptr);
    EXPECT_EQ(model->connectionError(), std::nullopt);
    EXPECT_TRUE(model->canReconnect());
    EXPECT_FALSE(model->canDuplicateSession()) << "a transfer window is never duplicated";

    expectResult(session, "Transfer completed.");
    EXPECT_EQ(readFile(local("report.txt")), "remote bytes");
    EXPECT_EQ(namesIn(files_.path()), std::vector<std::string>{"report.txt"});
}

TEST_F(TransferLaunchTest, TheResultSentencesAndWhatBecomesOfTheStage)
{
    struct Case {
        const char *name;
        int status;
        bool payload;
        bool cancel;
        std::string message; // empty: the system's missing-file error
    };
    const Case cases[] = {
        {"status 0", 0, true, false, "Transfer completed."},
        {"status 3", 3, true, false, failed(3)},
        {"status 0 without a payload", 0, false, false, ""},
        {"cancelled, though status 0", 0, true, true, "Transfer cancelled. Output retained."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(local("report.txt"));
        copyHelper.exitWith(c.status);
        copyHelper.leavePayload(c.payload ? std::optional<std::string>("bytes") : std::nullopt);
        if (c.cancel) // the helper ends cleanly on its hang-up
            copyHelper.continueWith({"/bin/sh", "-c", "trap \"exit 0\" HUP; sleep 60 & wait"});
        ASSERT_TRUE(model->startTransfer(download()));
        app::TerminalSession &session = *model->session();
        if (c.cancel) {
            ASSERT_TRUE(app_test::waitUntil(
                [&] { return copyHelper.launches().size() > 0 && session.isRunning(); }, 5s));
            session.stop();
        }
        ASSERT_TRUE(ended(session));
        if (c.message.empty()) {
            EXPECT_TRUE(lastEvent(session).ends_with(std::strerror(ENOENT))) << lastEvent(session);
        } else {
            expectResult(session, c.message);
        }
        const bool published = c.status == 0 && c.payload && !c.cancel;
        EXPECT_EQ(namesIn(files_.path()),
                  published ? std::vector<std::string>{"report.txt"} : std::vector<std::string>{});
        fs::remove(copyHelper.directory() / "then");
    }
}

TEST_F(TransferLaunchTest, KeepPartialResumesIntoTheSameStageOnRestart)
{
    FileTransferRequest request = download();
    request.keepPartial = true;
    copyHelper.leaveResumeFile("helper state");
    copyHelper.exitWith(1);
    app::TerminalSession &first = run(request);

    const HelperLaunch launch = lastLaunch();
    ASSERT_GE(launch.arguments.size(), 3u);
    EXPECT_EQ(launch.arguments[0], "-kestrune-sftp-keep-partial");
    const fs::path resumeFile = launch.arguments[1];
    EXPECT_EQ(resumeFile.filename(), "resume");
    EXPECT_EQ(resumeFile.parent_path(), fs::path(launch.arguments.back()).parent_path());
    EXPECT_EQ(std::vector<std::string>(launch.arguments.begin() + 2, launch.arguments.end()),
              request.arguments(launch.arguments.back()));
    expectResult(first, failed(1) + resumeHint);
    EXPECT_TRUE(fs::exists(resumeFile)) << "the stage stays for the restart";
    EXPECT_NE(onlyWindow().workspace().transferResume, nullptr);

    copyHelper.leaveResumeFile(std::nullopt);
    copyHelper.leavePayload("whole file");
    copyHelper.exitWith(0);
    app::TerminalSession &second = restart();
    EXPECT_EQ(model->terminalWindows().size(), 1u);
    const HelperLaunch resumed = lastLaunch();
    ASSERT_GE(resumed.arguments.size(), 2u);
    EXPECT_EQ(resumed.arguments[0], "-kestrune-sftp-resume");
    EXPECT_EQ(resumed.arguments[1], resumeFile.string());
    EXPECT_EQ(resumed.arguments.back(), launch.arguments.back()) << "the same stage";
    expectResult(second, "Transfer completed.");
    EXPECT_EQ(readFile(local("report.txt")), "whole file");
    EXPECT_EQ(namesIn(files_.path()), std::vector<std::string>{"report.txt"});
    EXPECT_EQ(onlyWindow().workspace().transferResume, nullptr);
}

TEST_F(TransferLaunchTest, AFailureWithoutAResumeFileDeletesTheStageWithNoHint)
{
    FileTransferRequest request = download();
    request.keepPartial = true;
    copyHelper.exitWith(2);
    app::TerminalSession &session = run(request);
    expectResult(session, failed(2));
    EXPECT_TRUE(namesIn(files_.path()).empty());
    EXPECT_EQ(onlyWindow().workspace().transferResume, nullptr);
}

TEST_F(TransferLaunchTest, ABatchDownloadStartsOnAnEmptyPrivateFolder)
{
    FileTransferRequest request(sshProfile(), TransferDirection::download, local("items"), "/srv/a", {},
                                false, false, {"/srv/b"});
    const mode_t saved = ::umask(0077);
    app::TerminalSession &session = run(request);
    ::umask(saved);
    EXPECT_EQ(lastLaunch().lastPathState, "700 0");
    EXPECT_EQ(session.title(), "Download: 2 files");
}

TEST_F(TransferLaunchTest, TheTitleNamesTheFileOrCountsTheItems)
{
    for (const char *name : {"a.txt", "b.txt", "c.txt"})
        writeFile(local(name), name);
    fs::create_directory(local("dir"));
    const auto upload = [&](std::vector<fs::path> more, bool recursive) {
        return FileTransferRequest(sshProfile(), TransferDirection::upload, local("a.txt"), "/srv/in/",
                                   std::move(more), recursive);
    };
    FileTransferRequest single = upload({}, false);
    single.remotePath = "/srv/in/a.txt";
    const std::pair<FileTransferRequest, std::string> cases[] = {
        {single, "Upload: a.txt"},
        {upload({local("b.txt"), local("c.txt")}, false), "Upload: 3 files"},
        {upload({local("dir")}, true), "Upload: 2 items"},
        {FileTransferRequest(sshProfile(), TransferDirection::download, local("got"), "/srv/a", {}, true,
                             false, {"/srv/b"}),
         "Download: 2 items"},
    };
    for (const auto &[request, title] : cases) {
        SCOPED_TRACE(title);
        EXPECT_EQ(run(request).title(), title);
    }
}

TEST_F(TransferLaunchTest, ARestartThatCannotStartIsReportedInTheOldWindow)
{
    const fs::path key = local("id.qkf");
    writeFile(key, "key");
    FileTransferRequest request = download();
    request.profile.privateKeyPath = key.string();
    copyHelper.exitWith(5);
    app::TerminalSession &first = run(request);
    const std::size_t launches = copyHelper.launches().size();

    fs::remove(key);
    model->reconnect();
    EXPECT_EQ(model->session(), &first) << "the window keeps its old session";
    expectResult(first, "Transfer could not start: " + keyUnreadable);
    EXPECT_NE(first.copy(true).find("fake helper"), std::string::npos) << "the old output stays";
    EXPECT_EQ(model->connectionError(), keyUnreadable);
    EXPECT_EQ(copyHelper.launches().size(), launches);
}

// A restart of a window whose helper still runs would set two helpers on one stage. No control
// offers it, so it is planted here: a build that keeps assertions stops on it; every other build
// refuses the start and reports it in the window, which keeps its running session.
TEST_F(TransferLaunchTest, ARestartWhileTheHelperRunsIsRefused)
{
    copyHelper.hold(true);
    ASSERT_TRUE(model->startTransfer(download()));
    app::TerminalSession &running = *model->session();
    ASSERT_TRUE(app_test::waitUntil([&] { return copyHelper.launches().size() == 1; }, 10s));
    app::TerminalWindowController *window = model->terminalController();
#if KESTRUNE_ASSERTIONS
    EXPECT_DEATH(model->startTransfer(download(), window), "a transfer restarted while its helper runs");
#else
    EXPECT_FALSE(model->startTransfer(download(), window));
    const std::string sentence = app::TransferLauncher::restartWhileRunningSentence;
    EXPECT_EQ(lastEvent(running), "Transfer could not start: " + sentence);
    EXPECT_EQ(model->connectionError(), sentence);
#endif
    EXPECT_EQ(model->session(), &running);
    EXPECT_TRUE(running.isRunning());
    running.stop();
    ASSERT_TRUE(ended(running));
    EXPECT_EQ(copyHelper.launches().size(), 1u);
}

TEST_F(TransferLaunchTest, BadInputStartsNothingAndLeavesNothingBehind)
{
    fs::create_directory(local("taken"));
    fs::create_symlink(local("nowhere"), local("dangling"));
    const auto folderDownload = [&](const std::string &name) {
        return FileTransferRequest(sshProfile(), TransferDirection::download, local(name), "/srv/tree/", {},
                                   true);
    };
    const std::string taken = "Choose a new local folder name. Existing destinations are preserved.";
    FileTransferRequest telnet = download();
    telnet.profile.kind = kit::ConnectionKind::telnet;
    struct Case {
        const char *name;
        FileTransferRequest request;
        std::string sentence;
    };
    const Case cases[] = {
        {"an existing folder name", folderDownload("taken"), taken},
        {"a dangling link", folderDownload("dangling"), taken},
        {"not SSH", telnet, "Choose an SSH destination in Configuration, then Use Configuration."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(model->startTransfer(c.request));
        EXPECT_EQ(model->connectionError(), c.sentence);
        EXPECT_TRUE(model->terminalWindows().empty());
        EXPECT_EQ(namesIn(files_.path()), (std::vector<std::string>{"dangling", "taken"}));
    }

    // A stage made before the launch refused goes again.
    copyHelper.remove();
    EXPECT_FALSE(model->startTransfer(download()));
    EXPECT_EQ(model->connectionError(), "The terminal helper is missing. Rebuild or reinstall Kestrune.");
    EXPECT_EQ(namesIn(files_.path()), (std::vector<std::string>{"dangling", "taken"}));
    EXPECT_TRUE(copyHelper.launches().empty());
}

TEST_F(TransferLaunchTest, APendingResumeRecordGoesWhenItsWindowClosesOrTheApplicationQuits)
{
    const ScopedVariable temporary("TMPDIR", files_.path().string());
    writeFile(local("up.txt"), "local bytes");
    FileTransferRequest upload(sshProfile(), TransferDirection::upload, local("up.txt"), "/srv/up.txt");
    upload.keepPartial = true;
    FileTransferRequest kept = download();
    kept.keepPartial = true;
    copyHelper.leaveResumeFile("helper state");
    copyHelper.exitWith(1);

    for (const bool quitting : {false, true}) {
        SCOPED_TRACE(quitting ? "quitting" : "closing");
        run(upload);
        run(kept);
        EXPECT_EQ(namesIn(files_.path()).size(), 3u) << "up.txt, the upload folder and the stage";
        if (quitting) {
            app::AppDelegate delegate;
            delegate.model = model.get();
            delegate.terminate = [] {};
            delegate.requestQuit();
        } else {
            std::vector<app::TerminalWindowController *> windows;
            for (const auto &window : model->terminalWindows())
                windows.push_back(window.get());
            for (app::TerminalWindowController *window : windows)
                window->window()->close();
            app_test::drainEventQueue();
        }
        EXPECT_EQ(namesIn(files_.path()), std::vector<std::string>{"up.txt"});
    }
}

TEST_F(TransferLaunchTest, AMergeReportsItsSummaryAndQuittingRemovesOnlyItsPendingStage)
{
    const fs::path inbox = local("inbox");
    fs::create_directory(inbox);
    writeFile(inbox / "report.txt", "old");
    writeFile(inbox / "theirs", "theirs");
    FileTransferRequest request(sshProfile(), TransferDirection::download, inbox, "/srv/report.txt", {},
                                false, false, {}, kit::DownloadConflictPolicy::replace);
    copyHelper.leavePayload("new");
    expectResult(run(request), "Transfer completed. 1 replaced, 0 skipped.");
    EXPECT_EQ(readFile(inbox / "report.txt"), "new");
    EXPECT_EQ(namesIn(inbox), (std::vector<std::string>{"report.txt", "theirs"}));

    request.keepPartial = true;
    copyHelper.leavePayload(std::nullopt);
    copyHelper.leaveResumeFile("helper state");
    copyHelper.exitWith(1);
    expectResult(run(request), failed(1) + resumeHint);
    EXPECT_EQ(namesIn(inbox).size(), 3u) << "the merge's stage is kept";
    app::AppDelegate delegate;
    delegate.model = model.get();
    delegate.terminate = [] {};
    delegate.requestQuit();
    EXPECT_EQ(namesIn(inbox), (std::vector<std::string>{"report.txt", "theirs"}));
}

TEST_F(TransferLaunchTest, AnotherRequestInTheWindowGetsANewStageAndReleasesTheOldRecord)
{
    FileTransferRequest first = download("a.txt");
    first.keepPartial = true;
    copyHelper.leaveResumeFile("helper state");
    copyHelper.exitWith(1);
    run(first);
    const std::string oldStage = fs::path(lastLaunch().arguments[1]).parent_path().string();
    ASSERT_TRUE(fs::exists(oldStage));

    FileTransferRequest second = download("b.txt");
    second.keepPartial = true;
    copyHelper.leaveResumeFile(std::nullopt);
    copyHelper.leavePayload("b");
    copyHelper.exitWith(0);
    ASSERT_TRUE(model->startTransfer(second, model->terminalController()));
    EXPECT_FALSE(fs::exists(oldStage)) << "released once the new launch succeeded";
    ASSERT_TRUE(ended(*model->session()));
    EXPECT_EQ(lastLaunch().arguments[0], "-kestrune-sftp-keep-partial");
    EXPECT_EQ(model->terminalWindows().size(), 1u);
    EXPECT_EQ(namesIn(files_.path()), std::vector<std::string>{"b.txt"});
}
