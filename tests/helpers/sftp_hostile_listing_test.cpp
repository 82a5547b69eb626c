/*
 * vosk and lurne against the asyncssh fixture's hostile folders: names that would drive the
 * terminal (ESC, CSI, OSC, C1 in both forms, a bare CR) reach the terminal and the event channel
 * only in their safe form, whether in a progress line, a listing, the folder the server resolves
 * or a failure; a name longer than this computer allows, a path too long to send or take back,
 * a batch operand whose name is too long for this computer, and a listing of 70 MiB are refused
 * with their sentences, nothing written, memory bounded; so are two items of a download bound for
 * one local name, and a listed name holding a control character; a file that ends short of its announced size is reported at the bytes written;
 * a download that fails leaves nothing at its target, a session it ends said to have ended once,
 * but a file put at its name meanwhile stays;
 * a refused CLOSE ends a download though the next file went ahead meanwhile; a stop while the
 * server holds the last CLOSE's answer leaves a download a success and cancels an upload.
 */
#include "../shared/hex_text.h"
#include "../shared/hostile_text.h"
#include "support/trelk_application.h"

#include "text/peer_text.h"
#include "ssh/sftp/folder_listing.h"
#include "ssh/sftp/sftp_protocol.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <map>

namespace {

namespace fs = std::filesystem;
using namespace trelktest;
using sshtest::TempDir;
using test_support::expectPlainText;
using test_support::hex;

// The most either helper may hold resident while it refuses the 70 MiB listing, in KiB: vosk
// peaked at about 17 MiB, lurne, which holds 64 MiB of the listing before it refuses, at about
// 77 MiB; without the bounds on names and listings, long names took gigabytes.
#ifdef __SANITIZE_ADDRESS__
// AddressSanitizer holds freed blocks back (up to 256 MiB) and adds its shadow memory.
constexpr long kSanitizerAllowanceKiB = 320 * 1024;
#else
constexpr long kSanitizerAllowanceKiB = 0;
#endif
constexpr long kVoskCeilingKiB = 32 * 1024 + kSanitizerAllowanceKiB;
constexpr long kLurneCeilingKiB = 96 * 1024 + kSanitizerAllowanceKiB;

class SftpHostileListing : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server_ = new sshtest::AsyncsshServer(0, "sftp"); }
    static void TearDownTestSuite() { delete server_; }
    void SetUp() override { ASSERT_TRUE(server_->running()); }

    std::vector<std::string> login() const
    {
        return {"-P", std::to_string(server_->port()), "-noagent", "-l", "anyone"};
    }

    // vosk with the operands after the login, started.
    std::unique_ptr<HelperProcess> startCopy(const std::vector<std::string> &operands)
    {
        std::vector<std::string> arguments = login();
        arguments.insert(arguments.begin(), "-sftp");
        arguments.insert(arguments.end(), operands.begin(), operands.end());
        auto vosk = std::make_unique<HelperProcess>(helperPath("vosk"), arguments, copyEnvironment(), true);
        vosk->onMessage = std::ref(app_);
        return vosk;
    }

    // The same, ended.
    std::unique_ptr<HelperProcess> copy(const std::vector<std::string> &operands)
    {
        std::unique_ptr<HelperProcess> vosk = startCopy(operands);
        EXPECT_TRUE(vosk->waitExit(120000).has_value()) << vosk->output();
        return vosk;
    }

    // vosk -r from the folder into the stage's "download".
    std::unique_ptr<HelperProcess> download(const std::string &folder, const fs::path &stage)
    {
        return copy({"-r", "127.0.0.1:" + folder, (stage / "download").string()});
    }

    // lurne, given the lines (each ended with CR, then quit), until it has ended with `status`.
    std::unique_ptr<HelperProcess> console(const std::string &lines, int status = 0)
    {
        std::vector<std::string> arguments = login();
        arguments.push_back("127.0.0.1");
        auto lurne = std::make_unique<HelperProcess>(helperPath("lurne"), arguments, copyEnvironment(), true);
        lurne->onMessage = std::ref(app_);
        EXPECT_TRUE(lurne->waitForOutput("lurne> ", 60000)) << lurne->output();
        lurne->type(lines + "quit\r");
        EXPECT_EQ(lurne->waitExit(120000), status) << lurne->output();
        return lurne;
    }

    TrelkApplication app_;
    static sshtest::AsyncsshServer *server_;
};

sshtest::AsyncsshServer *SftpHostileListing::server_ = nullptr;

TEST_F(SftpHostileListing, VoskShowsServerNamesOnlyInTheirSafeForm)
{
    for (const auto &c : test_support::hostileTexts()) {
        SCOPED_TRACE(c.what);
        // A remote file of that name, downloaded under a local name of the user's: shown safely in
        // the progress.
        TempDir stage;
        const fs::path target = fs::path(stage.path()) / "download";
        std::unique_ptr<HelperProcess> copied =
            copy({"127.0.0.1:/named/" + hex(c.text) + "/" + c.text, target.string()});
        EXPECT_EQ(copied->waitExit(0), 0) << copied->output();
        EXPECT_EQ(sshtest::readFile(target.string()), "served by the hostile listing\n");
        EXPECT_NE(copied->output().find("\r" + c.shown + "  100%"), std::string::npos) << copied->output();
        expectPlainText(copied->output());

        // A folder listing it, where it cannot be examined: refused as a name no downloaded folder
        // may hold, or failed as gone; either sentence names it, safely, on the terminal and the
        // channel.
        TempDir refused;
        std::unique_ptr<HelperProcess> failed = download("/gone/" + hex(c.text), refused.path());
        EXPECT_EQ(failed->waitExit(0), 1);
        const std::string path = "/gone/" + hex(c.text) + "/" + c.shown;
        const std::string line = common::containsUnsafeDisplayScalar(c.text)
                                     ? "Remote " + path +
                                           " has a control character in its name, which no file "
                                           "of a downloaded folder may have; nothing was saved."
                                     : "Remote " + path + " went away while it was examined.";
        EXPECT_NE(failed->output().find("FATAL ERROR: " + line), std::string::npos) << failed->output();
        EXPECT_TRUE(hasEvent(*failed, line)) << events(*failed);
        expectPlainText(failed->output());
        expectPlainText(events(*failed));
        EXPECT_TRUE(fs::is_empty(refused.path()));
    }
}

TEST_F(SftpHostileListing, LurneShowsServerNamesOnlyInTheirSafeForm)
{
    for (const auto &c : test_support::hostileTexts()) {
        SCOPED_TRACE(c.what);
        // The server resolves the folder to the name and lists the name in it; a file there that
        // is missing fails with the folder in its line.
        std::unique_ptr<HelperProcess> lurne =
            console("cd /resolves/" + hex(c.text) + "\rpwd\rls\rget missing\r");
        const std::string &out = lurne->output();
        EXPECT_NE(out.find("Remote directory is /resolved/" + c.shown + "\r"), std::string::npos) << out;
        EXPECT_NE(out.find(" " + c.shown + "\r"), std::string::npos) << out; // its long name
        EXPECT_NE(out.find("Error: Remote /resolved/" + c.shown + "/missing does not exist."),
                  std::string::npos)
            << out;
        expectPlainText(out);
        expectPlainText(events(*lurne));
    }
}

TEST_F(SftpHostileListing, ANameLongerThanTheLocalLimitIsRefused)
{
    const std::string sentence = "Cannot list remote /long: " + std::string(ssh::sftp::nameTooLong);
    TempDir stage;
    std::unique_ptr<HelperProcess> vosk = download("/long", stage.path());
    EXPECT_EQ(vosk->waitExit(0), 1);
    EXPECT_NE(vosk->output().find("FATAL ERROR: " + sentence + "\r"), std::string::npos) << vosk->output();
    EXPECT_TRUE(hasEvent(*vosk, sentence)) << events(*vosk);
    EXPECT_TRUE(fs::is_empty(stage.path()));

    std::unique_ptr<HelperProcess> lurne = console("ls /long\r");
    EXPECT_NE(lurne->output().find("Error: Cannot list /long: " + std::string(ssh::sftp::nameTooLong) + "\r"),
              std::string::npos)
        << lurne->output();
    EXPECT_EQ(lurne->output().find(std::string(256, 'l')), std::string::npos);
}

TEST_F(SftpHostileListing, ABatchOperandWithANameLongerThanTheLocalLimitIsRefusedFirst)
{
    // Both are files on this server; the batch gives each its remote name in the folder, so the
    // long one is refused while the batch is planned, in either order, before "ok" is written.
    const std::string longSource = "/top/" + std::string(300, 'l');
    const std::string sentence =
        "Cannot download remote " + longSource + ": its name is longer than 255 bytes";
    for (const bool longFirst : {false, true}) {
        SCOPED_TRACE(longFirst ? "long name first" : "long name last");
        TempDir stage;
        std::vector<std::string> operands{"127.0.0.1:/top/ok", "127.0.0.1:" + longSource};
        if (longFirst)
            std::swap(operands[0], operands[1]);
        operands.push_back(stage.path());
        std::unique_ptr<HelperProcess> vosk = copy(operands);
        EXPECT_EQ(vosk->waitExit(0), 1);
        EXPECT_NE(vosk->output().find("FATAL ERROR: " + sentence + "\r"), std::string::npos)
            << vosk->output();
        EXPECT_TRUE(hasEvent(*vosk, sentence)) << events(*vosk);
        EXPECT_TRUE(fs::is_empty(stage.path()));
    }
}

TEST_F(SftpHostileListing, AnythingThatWouldTakeALocalNameTwiceIsRefusedFirst)
{
    // Two batch operands with one last name, or a folder that lists one name twice: the second
    // would meet the first's file, so the plan is refused before anything is written.
    struct Case {
        const char *what;
        std::vector<std::string> operands;
        const char *target; // under the stage
        std::string sentence;
    };
    const std::string conflicting = "; a download never replaces conflicting local names.";
    const Case cases[] = {
        {"two operands",
         {"127.0.0.1:/a/x", "127.0.0.1:/b/x"},
         "",
         "Remote /b/x and remote /a/x would both be written as local x" + conflicting},
        {"a folder listing a name twice",
         {"-r", "127.0.0.1:/twice"},
         "download",
         "Remote /twice/a and remote /twice/a would both be written as local a" + conflicting},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempDir stage;
        std::vector<std::string> operands = c.operands;
        operands.push_back((fs::path(stage.path()) / c.target).string());
        std::unique_ptr<HelperProcess> vosk = copy(operands);
        EXPECT_EQ(vosk->waitExit(0), 1);
        EXPECT_NE(vosk->output().find("FATAL ERROR: " + c.sentence + "\r"), std::string::npos)
            << vosk->output();
        EXPECT_TRUE(hasEvent(*vosk, c.sentence)) << events(*vosk);
        EXPECT_TRUE(fs::is_empty(stage.path()));
    }
}

TEST_F(SftpHostileListing, AListedNameWithAControlCharacterIsRefusedBeforeAnythingIsSaved)
{
    // No file of a downloaded folder may have such a name: the listing that holds one refuses the
    // whole download while it is planned, so not even a file listed before it is copied.
    struct Case {
        const char *folder;
        const char *shown; // the refused path as vosk shows it
    };
    const Case cases[] = {
        {"/controls", "/controls/sub/new?line"}, // Cc: a line feed, shown safely
        {"/formats", "/formats/right?left"}, // Cf: a right-to-left override, shown safely
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.folder);
        const std::string sentence = "Remote " + std::string(c.shown) +
                                     " has a control character in its name, which no file of a downloaded "
                                     "folder may have; nothing was saved.";
        TempDir stage;
        std::unique_ptr<HelperProcess> vosk = download(c.folder, stage.path());
        EXPECT_EQ(vosk->waitExit(0), 1) << vosk->output();
        EXPECT_NE(vosk->output().find("FATAL ERROR: " + sentence + "\r"), std::string::npos)
            << vosk->output();
        EXPECT_TRUE(hasEvent(*vosk, sentence)) << events(*vosk);
        EXPECT_EQ(vosk->output().find("100%"), std::string::npos) << vosk->output();
        EXPECT_TRUE(fs::is_empty(stage.path()));
    }
}

TEST_F(SftpHostileListing, AFileShorterThanItsAnnouncedSizeIsReportedAtTheBytesWritten)
{
    // The server announces far more than the file holds: the copy is the whole file as it was
    // read to its end, and the closing line counts the bytes written, never the announcement.
    const std::string served = "served by the hostile listing\n";
    for (const std::uint64_t announced :
         {std::uint64_t{1} << 30, std::numeric_limits<std::uint64_t>::max()}) {
        const std::string name = std::to_string(announced);
        SCOPED_TRACE(name);
        const std::string line = "\r" + name + "  100%  " + std::to_string(served.size()) + " bytes\r";
        TempDir stage;
        const fs::path copied = fs::path(stage.path()) / "vosk", fetched = fs::path(stage.path()) / "lurne";
        std::unique_ptr<HelperProcess> vosk = copy({"127.0.0.1:/announced/" + name, copied.string()});
        EXPECT_EQ(vosk->waitExit(0), 0) << vosk->output();
        std::unique_ptr<HelperProcess> lurne =
            console("get /announced/" + name + " \"" + fetched.string() + "\"\r");
        for (const auto &[helper, file] : {std::pair{vosk.get(), copied}, std::pair{lurne.get(), fetched}}) {
            EXPECT_EQ(sshtest::readFile(file.string()), served);
            EXPECT_NE(helper->output().find(line), std::string::npos) << helper->output();
            EXPECT_EQ(helper->output().find(name + " bytes"), std::string::npos) << helper->output();
        }
    }
}

TEST_F(SftpHostileListing, AFailedDownloadLeavesNothingAtItsTarget)
{
    // The local file is created before the server answers the OPEN, and written as READs come
    // back: a refused OPEN (the console goes on), a READ answered with more than was asked or a
    // refusal whose text is far beyond any message's bound (the session ends) must take it away
    // again.
    struct Case {
        const char *source;
        std::string sentence;
        int lurneStatus;
        const char *lurneLine; // what the console puts before the sentence
    };
    const Case cases[] = {
        {"/data/unreadable", "Cannot read remote /data/unreadable: no read access", 0, "Error: "},
        {"/data/overlong", "The SFTP session ended: ", 1, "FATAL ERROR: "},
        {"/data/loud", "The SFTP session ended: message too large", 1, "FATAL ERROR: "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.source);
        TempDir stage;
        std::unique_ptr<HelperProcess> vosk =
            copy({std::string("127.0.0.1:") + c.source, (fs::path(stage.path()) / "vosk").string()});
        EXPECT_EQ(vosk->waitExit(0), 1);
        EXPECT_NE(vosk->output().find("FATAL ERROR: " + c.sentence), std::string::npos) << vosk->output();
        EXPECT_TRUE(hasEvent(*vosk, c.sentence)) << events(*vosk);

        std::unique_ptr<HelperProcess> lurne = console(
            std::string("get ") + c.source + " \"" + (fs::path(stage.path()) / "lurne").string() + "\"\r",
            c.lurneStatus);
        EXPECT_NE(lurne->output().find(c.lurneLine + c.sentence), std::string::npos) << lurne->output();
        EXPECT_TRUE(fs::is_empty(stage.path())) << vosk->output() << lurne->output();
        // A session's end is said once, wherever its sentence goes.
        for (const std::string &said : {vosk->output(), events(*vosk), lurne->output(), events(*lurne)})
            EXPECT_EQ(said.find("SFTP session ended"), said.rfind("SFTP session ended")) << said;
    }
}

TEST_F(SftpHostileListing, AFailedDownloadLeavesAFilePutAtItsNameMeanwhile)
{
    // The server holds its refusal of the OPEN while the user puts a file of their own at the
    // name vosk created: the failed download takes away only the file it made.
    TempDir stage, control;
    const fs::path target = fs::path(stage.path()) / "vosk";
    const fs::path mine = fs::path(stage.path()) / "mine";
    const std::string source = "/held/" + hex(control.path()) + "/unreadable";
    std::unique_ptr<HelperProcess> vosk = startCopy({"127.0.0.1:" + source, target.string()});
    ASSERT_TRUE(vosk->waitUntil([&] { return fs::exists(target); }, 60000)) << vosk->output();
    sshtest::writeFile(mine.string(), "the user's own file\n");
    fs::rename(mine, target);
    sshtest::writeFile((fs::path(control.path()) / "answer").string(), "");
    EXPECT_EQ(vosk->waitExit(120000), 1) << vosk->output();
    EXPECT_NE(vosk->output().find("FATAL ERROR: Cannot read remote " + source + ": no read access"),
              std::string::npos)
        << vosk->output();
    EXPECT_EQ(sshtest::readFile(target.string()), "the user's own file\n");
}

TEST_F(SftpHostileListing, PathsLongerThanTheLocalLimitAreNeitherSentNorTaken)
{
    // Folders of 250-byte names, one inside the other: the path to the seventeenth is too long
    // to ask about.
    TempDir stage;
    std::unique_ptr<HelperProcess> vosk = download("/tall", stage.path());
    EXPECT_EQ(vosk->waitExit(0), 1);
    EXPECT_NE(vosk->output().find(": " + std::string(ssh::sftp::pathTooLong) + "\r"), std::string::npos)
        << vosk->output();
    EXPECT_TRUE(fs::is_empty(stage.path()));

    // The server resolves a folder to 5,001 bytes.
    std::unique_ptr<HelperProcess> lurne = console("cd /deep\rpwd\r");
    EXPECT_NE(lurne->output().find(
                  "Error: Cannot change to /deep: " + std::string(ssh::sftp::answeredPathTooLong) + "\r"),
              std::string::npos)
        << lurne->output();
    EXPECT_EQ(lurne->output().find("d/d/d/d/"), std::string::npos) << lurne->output();
}

TEST_F(SftpHostileListing, ASeventyMebibyteListingIsRefusedWithinTheCeilings)
{
    // vosk's download budget of 4096 entries refuses it first; lurne's listing stops at its bound.
    TempDir stage;
    std::unique_ptr<HelperProcess> vosk = download("/huge", stage.path());
    EXPECT_EQ(vosk->waitExit(0), 1);
    EXPECT_NE(vosk->output().find("FATAL ERROR: Native SFTP folder limit exceeded"), std::string::npos)
        << vosk->output();
    EXPECT_TRUE(fs::is_empty(stage.path()));
    EXPECT_GT(vosk->peakResidentKiB(), 0);
    EXPECT_LT(vosk->peakResidentKiB(), kVoskCeilingKiB);

    std::unique_ptr<HelperProcess> lurne = console("ls /huge\r");
    EXPECT_NE(
        lurne->output().find("Error: Cannot list /huge: " + std::string(ssh::sftp::listingTooLarge) + "\r"),
        std::string::npos)
        << lurne->output().substr(0, 2000);
    EXPECT_EQ(lurne->output().find(std::string(250 - 6, '0')), std::string::npos) << "no entry is shown";
    EXPECT_GT(lurne->peakResidentKiB(), 0);
    EXPECT_LT(lurne->peakResidentKiB(), kLurneCeilingKiB);
    RecordProperty("vosk_peak_resident_kib", std::to_string(vosk->peakResidentKiB()));
    RecordProperty("lurne_peak_resident_kib", std::to_string(lurne->peakResidentKiB()));
}

// The CLOSE of each file is answered while the next one moves: a refusal still ends the download
// with its sentence, after the file before it was copied whole.
TEST_F(SftpHostileListing, ARefusedCloseEndsTheDownload)
{
    TempDir stage;
    std::unique_ptr<HelperProcess> vosk = download("/closing", stage.path());
    EXPECT_EQ(vosk->waitExit(0), 1);
    const std::string sentence = "Downloading /closing/unclosable failed: cannot close";
    EXPECT_NE(vosk->output().find("FATAL ERROR: " + sentence + "\r"), std::string::npos) << vosk->output();
    EXPECT_TRUE(hasEvent(*vosk, sentence)) << events(*vosk);
    EXPECT_EQ(sshtest::readFile((fs::path(stage.path()) / "download" / "a").string()),
              "served by the hostile listing\n");
}

// A stop while the server holds its answer to the last CLOSE: a download has kept every file by
// then, and closing what was read changes nothing copied, so it has succeeded and says nothing
// of a cancel; an upload's last file is written only once the server says so, so it is
// cancelled, in its own words.
TEST_F(SftpHostileListing, AStopWhileTheLastCloseIsAnsweredKeepsADownloadAndCancelsAnUpload)
{
    const std::string cancelled = "The copy was cancelled.";
    for (const bool downloading : {true, false}) {
        SCOPED_TRACE(downloading ? "download" : "upload");
        TempDir stage, control;
        const fs::path local = fs::path(stage.path()) / "local";
        if (!downloading)
            sshtest::writeFile(local.string(), "uploaded whole\n");
        const std::string remote = "127.0.0.1:/closes/" + hex(control.path()) + "/file";
        std::unique_ptr<HelperProcess> vosk =
            downloading ? startCopy({remote, local.string()}) : startCopy({local.string(), remote});
        const fs::path closing = fs::path(control.path()) / "closing";
        ASSERT_TRUE(vosk->waitUntil([&] { return fs::exists(closing) || vosk->exited(); }, 60000))
            << vosk->output();
        ASSERT_FALSE(vosk->exited()) << vosk->output();
        ASSERT_EQ(kill(vosk->pid(), SIGTERM), 0);
        const std::optional<int> status = vosk->waitExit(60000);
        sshtest::writeFile((fs::path(control.path()) / "answer").string(), "");

        EXPECT_EQ(status, downloading ? 0 : 1) << vosk->output() << events(*vosk);
        EXPECT_EQ(sshtest::readFile(local.string()),
                  downloading ? "served by the hostile listing\n" : "uploaded whole\n");
        EXPECT_EQ(vosk->output().find("\n" + cancelled) != std::string::npos, !downloading) << vosk->output();
        EXPECT_EQ(hasEvent(*vosk, cancelled), !downloading) << events(*vosk);
    }
}

} // namespace
