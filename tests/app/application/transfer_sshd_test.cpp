/*
 * Transfers end to end: AppModel's startTransfer runs the built copy helper in a real transfer
 * terminal, the test answering its host-key question as a user would. Against OpenSSH sshd
 * (internal-sftp, 127.0.0.1) an upload and its download come back byte for byte; against the
 * paced asyncssh server a cancelled download leaves its destination alone, and a keep-partial
 * download cut by the server completes byte-identical after Restart Session in the same window;
 * against the driver's password-only server a blank user name is asked for before the password,
 * both for the server, and a wrong password ends the transfer as failed rather than hanging; a
 * folder holding a name with a control character, downloaded through the File Transfer window,
 * ends failed before any file is copied, its sentence saying nothing was saved.
 */
#include "../../helpers/support/sshd_server.h"
#include "../model/model_environment.h"
#include "../qt_application.h"

#include "app/application/app_model.h"
#include "app/filetransfer/file_transfer_controller.h"
#include "app/filetransfer/file_transfer_model.h"
#include "app/session/session_workspace.h"
#include "app/window/terminal_window_controller.h"
#include "../../shared/test_paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <span>

using namespace std::chrono_literals;

namespace {

namespace fs = std::filesystem;
using kit::FileTransferRequest;
using kit::TransferDirection;

constexpr std::uint64_t fileSize = 4u << 20;

std::optional<std::uintmax_t> sizeOf(const fs::path &path)
{
    std::error_code error;
    const std::uintmax_t size = fs::file_size(path, error);
    return error ? std::nullopt : std::optional(size);
}

// Bytes that differ from offset to offset, so a misplaced piece shows.
void writePattern(const fs::path &path, unsigned seed)
{
    std::string bytes(fileSize, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i * 131 + seed + i / 4099) & 0xff);
    kit_test::writeFile(path, bytes);
}

bool sameBytes(const fs::path &a, const fs::path &b)
{
    return std::system(("cmp -s '" + a.string() + "' '" + b.string() + "'").c_str()) == 0;
}

class TransferSshdTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { app_test::ensureApplication(); }

    TransferSshdTest()
    {
        app::AppModelServices services;
        services.helperDirectory = [] {
            return fs::path(test_support::binaryDir()) / "libexec" / "kestrune";
        };
        model = environment.makeModel(std::move(services));
    }

    static kit::ConnectionProfile profileFor(int port, const std::string &user, const std::string &key = "")
    {
        kit::ConnectionProfile profile("", kit::ConnectionKind::ssh, "127.0.0.1", port, user, "", 9600);
        profile.privateKeyPath = key;
        kit::ConnectionOptions options;
        options.agentAuthentication = kit::AgentAuthentication::disabled;
        profile.setConnectionOptions(options);
        return profile;
    }

    // Runs the event loop until `done` holds, answering a host-key question with "connect once"
    // and going on past an algorithm warning.
    static bool answeringUntil(app::TerminalSession &session, const std::function<bool()> &done)
    {
        return app_test::waitUntil(
            [&] {
                app::NativeHelperRequests &requests = session.nativeRequests();
                if (const kit::SSHHostKeyRequest *question = requests.hostKeyRequest())
                    requests.respondToHostKey(question->id, kit::SSHHostKeyDecision::connectOnce);
                if (const kit::SSHAlgorithmWarning *warning = requests.algorithmWarning())
                    requests.respondToAlgorithmWarning(warning->id, true);
                return done();
            },
            120s);
    }

    static bool ended(app::TerminalSession &session)
    {
        return answeringUntil(session, [&] { return !session.isRunning() && !session.hasChildProcess(); });
    }

    // The transfer started in a new window or restarted in the current one, run to its end;
    // its result line.
    std::string run(const FileTransferRequest &request)
    {
        EXPECT_TRUE(model->startTransfer(request)) << model->connectionError().value_or("");
        return finish();
    }
    std::string finish()
    {
        app::TerminalSession &session = *model->session();
        EXPECT_TRUE(ended(session)) << session.copy(true);
        return session.eventLog().events().back().message;
    }

    // A prompt as the test saw it: whether it goes to the server, and each prompt's echo.
    struct SeenPrompt {
        bool toServer;
        std::vector<bool> echoes;
        friend bool operator==(const SeenPrompt &, const SeenPrompt &) = default;
    };

    // Runs the transfer to its end, answering every authentication request with `answer` for
    // its echo; the requests seen in order, and the result line.
    std::pair<std::vector<SeenPrompt>, std::string>
    runAnswering(const FileTransferRequest &request, const std::function<std::string(bool)> &answer)
    {
        EXPECT_TRUE(model->startTransfer(request)) << model->connectionError().value_or("");
        app::TerminalSession &session = *model->session();
        std::vector<SeenPrompt> seen;
        EXPECT_TRUE(answeringUntil(session, [&] {
            app::NativeHelperRequests &requests = session.nativeRequests();
            if (const kit::SSHAuthenticationRequest *asked = requests.authenticationRequest()) {
                SeenPrompt prompt{asked->toServer, {}};
                std::vector<std::string> answers;
                for (const kit::SSHAuthenticationRequest::Prompt &each : asked->prompts) {
                    prompt.echoes.push_back(each.echo);
                    answers.push_back(answer(each.echo));
                }
                seen.push_back(prompt);
                requests.respondToAuthentication(asked->id, std::span<const std::string>(answers));
            }
            return !session.isRunning() && !session.hasChildProcess();
        })) << session.copy(true);
        return {seen, session.eventLog().events().back().message};
    }

    // A download from the driver's password-only server onto an existing file, as `user`.
    struct PasswordDownload {
        std::vector<SeenPrompt> seen;
        std::string result;
        std::string destination; // its bytes afterwards
    };
    PasswordDownload downloadWithPassword(const std::string &user,
                                          const std::function<std::string(bool)> &answer)
    {
        const sshtest::PasswordSftpServer server("qzkxwv");
        EXPECT_TRUE(server.running());
        const fs::path source = fs::path(remote_.path()) / "source.bin";
        const fs::path destination = fs::path(local_.path()) / "copy.bin";
        kit_test::writeFile(source, "DISPOSABLE");
        kit_test::writeFile(destination, "preserved");
        auto [seen, result] =
            runAnswering(FileTransferRequest(profileFor(server.port(), user), TransferDirection::download,
                                             destination, source.string()),
                         answer);
        return {std::move(seen), std::move(result), kit_test::readFile(destination)};
    }

    app_test::ModelEnvironment environment{app_test::ModelEnvironment::Store::user};
    std::unique_ptr<app::AppModel> model;
    sshtest::TempDir local_, remote_;
};

} // namespace

TEST_F(TransferSshdTest, AnUploadAndItsDownloadComeBackByteForByte)
{
    const sshtest::SshdServer server({}, "Subsystem sftp internal-sftp\n");
    ASSERT_TRUE(server.running());
    const kit::ConnectionProfile profile = profileFor(server.port(), "root", server.userKeyPath());
    const fs::path source = fs::path(local_.path()) / "source.bin";
    const fs::path uploaded = fs::path(remote_.path()) / "uploaded.bin";
    const fs::path downloaded = fs::path(local_.path()) / "back.bin";
    writePattern(source, 3);

    EXPECT_EQ(run(FileTransferRequest(profile, TransferDirection::upload, source, uploaded.string())),
              "Transfer completed.");
    EXPECT_TRUE(sameBytes(source, uploaded));
    EXPECT_EQ(run(FileTransferRequest(profile, TransferDirection::download, downloaded, uploaded.string())),
              "Transfer completed.");
    EXPECT_TRUE(sameBytes(source, downloaded));
    EXPECT_EQ(kit_test::namesIn(local_.path()), (std::vector<std::string>{"back.bin", "source.bin"}));
}

TEST_F(TransferSshdTest, ACancelledDownloadLeavesItsDestinationUntouched)
{
    const sshtest::PacedSftpServer server;
    ASSERT_TRUE(server.running());
    const fs::path source = fs::path(remote_.path()) / "source.bin";
    const fs::path destination = fs::path(local_.path()) / "report.bin";
    writePattern(source, 4);
    kit_test::writeFile(destination, "mine");
    server.pace(true);

    ASSERT_TRUE(model->startTransfer(FileTransferRequest(
        profileFor(server.port(), "anyone"), TransferDirection::download, destination, source.string())));
    app::TerminalSession &session = *model->session();
    ASSERT_TRUE(answeringUntil(session, [&] {
        for (const auto &entry : fs::directory_iterator(local_.path()))
            if (entry.path().filename().string().starts_with(".tidewell-transfer-"))
                return sizeOf(entry.path() / "download").value_or(0) >= 65536;
        return false;
    }));
    session.stop();
    EXPECT_EQ(finish(), "Transfer cancelled. Output retained.");
    EXPECT_EQ(kit_test::readFile(destination), "mine");
    EXPECT_EQ(kit_test::namesIn(local_.path()), std::vector<std::string>{"report.bin"});
    server.pace(false);
}

TEST_F(TransferSshdTest, AKeptPartialDownloadCutByTheServerCompletesAfterRestart)
{
    const sshtest::PacedSftpServer server;
    ASSERT_TRUE(server.running());
    const fs::path source = fs::path(remote_.path()) / "source.bin";
    const fs::path destination = fs::path(local_.path()) / "whole.bin";
    writePattern(source, 5);
    FileTransferRequest request(profileFor(server.port(), "anyone"), TransferDirection::download, destination,
                                source.string());
    request.keepPartial = true;
    server.pace(true);

    ASSERT_TRUE(model->startTransfer(request)) << model->connectionError().value_or("");
    app::TerminalSession &first = *model->session();
    const std::shared_ptr<app::TransferResume> resume =
        model->terminalController()->workspace().transferResume;
    ASSERT_NE(resume, nullptr);
    ASSERT_TRUE(answeringUntil(first, [&] {
        return resume->hasResumeFile() && sizeOf(resume->staging()->payload()).value_or(0) >= 65536;
    }));
    server.drop();
    const std::string cut = finish();
    EXPECT_TRUE(cut.starts_with("Transfer failed (")) << cut;
    EXPECT_TRUE(cut.ends_with(" Choose Session \u2192 Restart Session to resume.")) << cut;
    EXPECT_FALSE(fs::exists(destination));

    server.pace(false);
    model->reconnect();
    EXPECT_EQ(finish(), "Transfer completed.");
    EXPECT_EQ(model->terminalWindows().size(), 1u);
    const std::string shown = model->session()->copy(true) + model->session()->eventLog().text();
    EXPECT_NE(shown.find("Resuming download at byte"), std::string::npos) << shown;
    EXPECT_TRUE(sameBytes(source, destination));
    EXPECT_EQ(kit_test::namesIn(local_.path()), std::vector<std::string>{"whole.bin"});
}

TEST_F(TransferSshdTest, ABlankUserNameIsAskedForTheServerBeforeItsPassword)
{
    const PasswordDownload download =
        downloadWithPassword("", [](bool echo) { return echo ? "test" : "qzkxwv"; });
    EXPECT_EQ(download.result, "Transfer completed.");
    EXPECT_EQ(download.seen, (std::vector<SeenPrompt>{{true, {true}}, {true, {false}}}))
        << "the login echoed, then the password hidden, both to the server";
    EXPECT_EQ(download.destination, "DISPOSABLE");
}

TEST_F(TransferSshdTest, AWrongPasswordEndsTheTransferAsFailedNotHung)
{
    const PasswordDownload download = downloadWithPassword("test", [](bool) { return "wrongpw"; });
    EXPECT_TRUE(download.result.starts_with("Transfer failed (")) << download.result;
    EXPECT_FALSE(download.seen.empty());
    EXPECT_EQ(download.destination, "preserved");
    EXPECT_EQ(kit_test::namesIn(local_.path()), std::vector<std::string>{"copy.bin"});
}

TEST_F(TransferSshdTest, AFolderHoldingANameWithAControlCharacterEndsFailedWithNothingSaved)
{
    // Through the File Transfer window's form: the copy helper refuses the folder while it lists
    // it, so no file shows as copied, and the window, the terminal and the event log tell the
    // user the transfer failed and nothing was saved.
    const sshtest::PacedSftpServer server;
    ASSERT_TRUE(server.running());
    const fs::path tree = fs::path(remote_.path()) / "tree";
    fs::create_directory(tree);
    kit_test::writeFile(tree / "a.txt", "first");
    kit_test::writeFile(tree / "new\nline", "second");
    model->setDraft(profileFor(server.port(), "anyone"));
    model->showFileTransfer();
    app::FileTransferModel &form = model->transferController()->model();
    form.setDirection(TransferDirection::download);
    form.setRecursive(true);
    form.setLocalFile(fs::path(local_.path()) / "tree");
    form.setRemotePath(tree.string());
    form.start();
    ASSERT_NE(form.session(), nullptr) << form.message();
    app::TerminalSession &session = *form.session();
    ASSERT_TRUE(ended(session)) << session.copy(true);

    const std::string refused = "Remote " + (tree / "new?line").string() +
                                " has a control character in its name, which no file of a downloaded folder "
                                "may have; nothing was saved.";
    EXPECT_EQ(form.message(), "Transfer failed (1). Review the terminal and Event Log, then retry.");
    EXPECT_EQ(session.state(), "Session ended (1)");
    EXPECT_NE(session.eventLog().text().find(refused), std::string::npos) << session.eventLog().text();
    EXPECT_EQ(session.copy(true).find("100%"), std::string::npos) << session.copy(true);
    EXPECT_TRUE(kit_test::namesIn(local_.path()).empty());
}
