/*
 * vosk against OpenSSH sshd with internal-sftp on 127.0.0.1, driven from the application's side
 * of a real event channel: single, several, recursive and mixed uploads and downloads compared
 * byte for byte, with names full of shell, quoting, wildcard and non-ASCII characters; every
 * download refusal (links, a FIFO, too deep, too many entries, an existing local name) leaving
 * nothing behind; several uploads onto a remote file; kept times; pins; agent use; a jump host;
 * asked user names and passwords; a hang-up in the middle of a copy, Ctrl-C, SIGTERM or a hang-up
 * cancelling a download or an upload, and a SIGTERM while the terminal is left unread. Against the asyncssh fixture: unsafe listings, and channels the server
 * opens while a download waits on it.
 */
#include "../shared/ssh_agent_process.h"
#include "support/local_files.h"
#include "support/shared_sshd_test.h"
#include "support/trelk_application.h"

#include "kit/records/transport_overrides.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <fstream>
#include <random>

namespace {

namespace fs = std::filesystem;
using namespace trelktest;
using sshtest::SshdServer;
using sshtest::TempDir;

// The names the transfers carry: spaces, quotes, shell punctuation, backslashes, wildcards,
// a combining mark and Greek letters.
const std::vector<std::string> kNames{
    "plain.txt",   "with space", "quote'\"d",      ";$HOME",
    "back\\slash", "*?[ab]",     "e\xcc\x81-mark", "\xce\xba\xcf\x8c\xcf\x83\xce\xbc\xce\xbf\xcf\x82"};

std::string bytes(std::size_t n, unsigned seed)
{
    std::mt19937 random(seed);
    std::string text(n, '\0');
    for (char &c : text)
        c = static_cast<char>(random());
    return text;
}

void writeFile(const fs::path &path, const std::string &content)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

// A tree of every name: files of varied sizes at the top, a folder with two more and an empty file.
void makeTree(const fs::path &root)
{
    fs::create_directories(root / "sub folder" / "deeper");
    for (std::size_t i = 0; i < kNames.size(); i++)
        writeFile(root / kNames[i], bytes(i * 37000 + 1, static_cast<unsigned>(i)));
    writeFile(root / "sub folder" / kNames[5], bytes(300000, 99));
    writeFile(root / "sub folder" / "deeper" / kNames[7], "");
}

// Every entry under a folder (relative path, and the bytes of files), links and specials named.
std::map<std::string, std::string> treeOf(const fs::path &root)
{
    std::map<std::string, std::string> found;
    for (const auto &entry : fs::recursive_directory_iterator(root)) {
        std::string relative = fs::relative(entry.path(), root).string();
        if (entry.is_symlink())
            found[relative] = "<link>";
        else if (entry.is_directory())
            found[relative] = "<folder>";
        else if (entry.is_regular_file())
            found[relative] = sshtest::readFile(entry.path().string());
        else
            found[relative] = "<special>";
    }
    return found;
}

// The modes of a path and of everything under it, a folder's with its type bit.
std::set<unsigned> modesOf(const fs::path &root)
{
    auto mode = [](const fs::path &path) {
        struct stat info {};
        lstat(path.c_str(), &info);
        return static_cast<unsigned>((S_ISDIR(info.st_mode) ? S_IFDIR : 0) | (info.st_mode & 07777));
    };
    std::set<unsigned> modes{mode(root)};
    if (fs::is_directory(fs::symlink_status(root)))
        for (const auto &entry : fs::recursive_directory_iterator(root))
            modes.insert(mode(entry.path()));
    return modes;
}

// Escapes a download source as the application does.
std::string literal(const std::string &path)
{
    std::string escaped;
    for (char c : path) {
        if (std::string_view("*?[]\\").find(c) != std::string_view::npos)
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

class VoskSshd : public sshtest::SharedSshdTest {
protected:
    static void SetUpTestSuite()
    {
        server_ = new SshdServer({}, "Subsystem sftp internal-sftp\n", "test-password");
    }

    static std::vector<std::string> keyLogin(std::vector<std::string> rest)
    {
        std::vector<std::string> args{"-sftp", "-P", std::to_string(server_->port()), "-noagent", "-l",
                                      "root",  "-i", server_->userKeyPath()};
        args.insert(args.end(), rest.begin(), rest.end());
        return args;
    }
    static std::string remote(const fs::path &path) { return "127.0.0.1:" + path.string(); }

    struct Run {
        std::optional<int> status;
        std::string output;
        std::string events;
    };
    static Run run(const std::vector<std::string> &args, TrelkApplication &app,
                   HelperProcess::Environment env = copyEnvironment())
    {
        HelperProcess vosk(helperPath("vosk"), args, env, true);
        vosk.onMessage = std::ref(app);
        Run result;
        result.status = vosk.waitExit(60000);
        result.output = vosk.output();
        result.events = events(vosk);
        return result;
    }
    static Run run(const std::vector<std::string> &args)
    {
        TrelkApplication app;
        return run(args, app);
    }

    TempDir local_, served_;
};

#define EXPECT_COPIED(r) EXPECT_EQ((r).status, 0) << (r).output << (r).events

TEST_F(VoskSshd, UploadsCopyExactlyTheNamedFilesAndFolders)
{
    fs::path tree = fs::path(local_.path()) / "tree*?[ab]\\ \xce\xba";
    makeTree(tree);
    fs::path served = served_.path();

    // One file to a file path, its progress complete.
    Run single = run(keyLogin({(tree / kNames[3]).string(), remote(served / "single ;$x")}));
    EXPECT_COPIED(single);
    EXPECT_NE(single.output.find("100%"), std::string::npos) << single.output;
    EXPECT_EQ(sshtest::readFile((served / "single ;$x").string()),
              sshtest::readFile((tree / kNames[3]).string()));

    // Several files into an existing folder, each by its name.
    fs::create_directory(served / "several");
    std::vector<std::string> args;
    for (const std::string &name : kNames)
        args.push_back((tree / name).string());
    args.push_back(remote(served / "several") + "/");
    EXPECT_COPIED(run(keyLogin(args)));
    for (const std::string &name : kNames)
        EXPECT_EQ(sshtest::readFile((served / "several" / name).string()),
                  sshtest::readFile((tree / name).string()))
            << name;

    // -r: a new path becomes the folder; an existing folder receives it by name, merged, with
    // files overwritten and what was there kept.
    EXPECT_COPIED(run(keyLogin({"-r", tree.string(), remote(served / "new tree")})));
    EXPECT_EQ(treeOf(served / "new tree"), treeOf(tree));
    fs::create_directories(served / "into" / tree.filename());
    writeFile(served / "into" / tree.filename() / kNames[0], "old content");
    writeFile(served / "into" / tree.filename() / "kept.txt", "kept");
    EXPECT_COPIED(run(keyLogin({"-r", tree.string(), remote(served / "into")})));
    std::map<std::string, std::string> merged = treeOf(tree);
    merged["kept.txt"] = "kept";
    EXPECT_EQ(treeOf(served / "into" / tree.filename()), merged);

    // A mixed upload: a folder and a file into an existing folder.
    fs::create_directory(served / "mixed");
    EXPECT_COPIED(run(keyLogin({"-r", (tree / "sub folder").string(), (tree / kNames[6]).string(),
                                remote(served / "mixed") + "/"})));
    EXPECT_EQ(treeOf(served / "mixed" / "sub folder"), treeOf(tree / "sub folder"));
    EXPECT_EQ(sshtest::readFile((served / "mixed" / kNames[6]).string()),
              sshtest::readFile((tree / kNames[6]).string()));
}

TEST_F(VoskSshd, UploadRefusalsLeaveTheRemoteSideAlone)
{
    fs::path files = local_.path();
    writeFile(files / "a", "a");
    writeFile(files / "b", "b");
    fs::path served = served_.path();
    writeFile(served / "target", "unchanged");

    // Several files onto an existing remote file, and onto a missing folder.
    Run onFile =
        run(keyLogin({(files / "a").string(), (files / "b").string(), remote(served / "target") + "/"}));
    EXPECT_EQ(onFile.status, 1) << onFile.output;
    EXPECT_NE(onFile.output.find("FATAL ERROR: Remote " + (served / "target").string() +
                                 "/ is not an existing folder"),
              std::string::npos)
        << onFile.output;
    EXPECT_EQ(sshtest::readFile((served / "target").string()), "unchanged");
    EXPECT_NE(
        run(keyLogin({(files / "a").string(), (files / "b").string(), remote(served / "none") + "/"})).status,
        0);
    EXPECT_FALSE(fs::exists(served / "none"));

    // A link or a FIFO inside a folder is refused without being opened (a FIFO would block).
    fs::create_directory(files / "with link");
    fs::create_symlink("/etc/hostname", files / "with link" / "link");
    fs::create_directory(files / "with fifo");
    ASSERT_EQ(mkfifo((files / "with fifo" / "fifo").c_str(), 0600), 0);
    for (const char *folder : {"with link", "with fifo"}) {
        SCOPED_TRACE(folder);
        Run refused = run(keyLogin({"-r", (files / folder).string(), remote(served / folder)}));
        EXPECT_EQ(refused.status, 1) << refused.output;
        EXPECT_NE(refused.output.find("uploads take only regular files and folders"), std::string::npos)
            << refused.output;
    }
}

TEST_F(VoskSshd, DownloadsWriteExactlyWhereTheyAreToldWithPrivateModes)
{
    fs::path tree = fs::path(served_.path()) / "tree*?[ab]\\ \xce\xba";
    makeTree(tree);
    fs::path stage = local_.path();

    // One file, written exactly at the given path.
    Run single = run(keyLogin({remote(literal((tree / kNames[5]).string())), (stage / "download").string()}));
    EXPECT_COPIED(single);
    EXPECT_NE(single.output.find("100%"), std::string::npos);
    EXPECT_EQ(sshtest::readFile((stage / "download").string()),
              sshtest::readFile((tree / kNames[5]).string()));
    EXPECT_EQ(modesOf(stage / "download"), std::set<unsigned>{0600});

    // -r: the folder made there holding the remote folder's contents.
    EXPECT_COPIED(run(keyLogin({"-r", remote(literal(tree.string())), (stage / "folder").string()})));
    EXPECT_EQ(treeOf(stage / "folder"), treeOf(tree));
    EXPECT_EQ(modesOf(stage / "folder"), (std::set<unsigned>{0600, S_IFDIR | 0700}));

    // Several files into an existing empty folder, and a mixed download of files and a folder.
    fs::create_directory(stage / "batch");
    fs::permissions(stage / "batch", fs::perms::owner_all);
    std::vector<std::string> args;
    for (const std::string &name : kNames)
        args.push_back(remote(literal((tree / name).string())));
    args.push_back((stage / "batch").string());
    EXPECT_COPIED(run(keyLogin(args)));
    for (const std::string &name : kNames)
        EXPECT_EQ(sshtest::readFile((stage / "batch" / name).string()),
                  sshtest::readFile((tree / name).string()))
            << name;

    fs::create_directory(stage / "mixed");
    EXPECT_COPIED(
        run(keyLogin({"-r", remote(literal((tree / kNames[4]).string())),
                      remote(literal((tree / "sub folder").string())), (stage / "mixed").string()})));
    EXPECT_EQ(treeOf(stage / "mixed" / "sub folder"), treeOf(tree / "sub folder"));
    EXPECT_EQ(sshtest::readFile((stage / "mixed" / kNames[4]).string()),
              sshtest::readFile((tree / kNames[4]).string()));
}

TEST_F(VoskSshd, DownloadRefusalsLeaveNothingAndNeverOpenWhatTheyRefuse)
{
    const std::string notRegular = "accept only regular";
    struct Case {
        const char *name;
        std::function<std::vector<std::string>(const fs::path &served, const fs::path &stage)> setUp;
        std::string terminal, event;
    };
    auto folderOf = [](const fs::path &folder, int files) {
        fs::create_directories(folder);
        for (int i = 0; i < files; i++)
            writeFile(folder / std::to_string(i), "");
    };
    const std::vector<Case> cases{
        {"a link as the source",
         [&](const fs::path &served, const fs::path &stage) {
             writeFile(served / "file", "x");
             fs::create_symlink(served / "file", served / "link");
             return std::vector<std::string>{remote(served / "link"), (stage / "download").string()};
         },
         notRegular, "accept only regular files"},
        {"a link inside a tree",
         [&](const fs::path &served, const fs::path &stage) {
             writeFile(served / "tree" / "file", "x");
             fs::create_directory_symlink("/etc", served / "tree" / "etc");
             return std::vector<std::string>{"-r", remote(served / "tree"), (stage / "download").string()};
         },
         notRegular, "regular files and folders"},
        {"a link among batch sources",
         [&](const fs::path &served, const fs::path &stage) {
             writeFile(served / "file", "x");
             fs::create_symlink(served / "file", served / "link");
             fs::create_directory(stage / "batch");
             return std::vector<std::string>{remote(served / "file"), remote(served / "link"),
                                             (stage / "batch").string()};
         },
         notRegular, "accept only regular files"},
        {"a FIFO inside a tree",
         [&](const fs::path &served, const fs::path &stage) {
             writeFile(served / "tree" / "file", "x");
             mkfifo((served / "tree" / "fifo").c_str(), 0600);
             return std::vector<std::string>{"-r", remote(served / "tree"), (stage / "download").string()};
         },
         notRegular, "regular files and folders"},
        {"65 levels",
         [&](const fs::path &served, const fs::path &stage) {
             fs::path deep = served / "deep";
             for (int level = 1; level < 65; level++)
                 deep /= "l";
             fs::create_directories(deep);
             writeFile(deep / "file", "x");
             return std::vector<std::string>{"-r", remote(served / "deep"), (stage / "download").string()};
         },
         "64 directory levels", "64 directory levels"},
        {"4097 entries",
         [&](const fs::path &served, const fs::path &stage) {
             folderOf(served / "many", 4097);
             return std::vector<std::string>{"-r", remote(served / "many"), (stage / "download").string()};
         },
         "4096 entries", "4096 entries"},
        {"two folders over the shared budget",
         [&](const fs::path &served, const fs::path &stage) {
             folderOf(served / "first", 2050);
             folderOf(served / "second", 2050);
             fs::create_directory(stage / "batch");
             return std::vector<std::string>{"-r", remote(served / "first"), remote(served / "second"),
                                             (stage / "batch").string()};
         },
         "Native SFTP folder limit exceeded", "4096 entries"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempDir served, stage;
        std::vector<std::string> request = c.setUp(served.path(), stage.path());
        std::map<std::string, std::string> before = treeOf(stage.path());
        auto started = std::chrono::steady_clock::now();
        Run refused = run(keyLogin(request));
        EXPECT_EQ(refused.status, 1) << refused.output;
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
        EXPECT_NE(refused.output.find(c.terminal), std::string::npos) << refused.output;
        EXPECT_NE(refused.events.find(c.event), std::string::npos) << refused.events;
        EXPECT_EQ(treeOf(stage.path()), before);
    }

    // Exactly 64 levels are within the limit.
    fs::path deep = fs::path(served_.path()) / "deep";
    for (int level = 1; level < 64; level++)
        deep /= "l";
    fs::create_directories(deep);
    EXPECT_COPIED(run(keyLogin({"-r", remote(fs::path(served_.path()) / "deep"), local_.file("download")})));

    // So is a folder of exactly 4096 entries, though the server lists "." and ".." beside them.
    const fs::path full = fs::path(served_.path()) / "full";
    folderOf(full, 4096);
    EXPECT_COPIED(run(keyLogin({"-r", remote(full), local_.file("full")})));
    EXPECT_EQ(treeOf(local_.file("full")), treeOf(full));
}

TEST_F(VoskSshd, AnExistingLocalNameIsNeverWrittenThroughOrReplaced)
{
    fs::path served = served_.path(), stage = local_.path();
    writeFile(served / "file", "remote bytes");
    fs::create_directory(served / "tree");
    writeFile(served / "tree" / "file", "remote bytes");
    writeFile(stage / "mine", "local bytes");
    writeFile(stage / "outside", "outside bytes");
    fs::create_symlink(stage / "outside", stage / "link");
    struct Case {
        std::vector<std::string> request;
        fs::path untouched;
    };
    for (const Case &c : {Case{{remote(served / "file"), (stage / "mine").string()}, stage / "mine"},
                          Case{{remote(served / "file"), (stage / "link").string()}, stage / "outside"},
                          Case{{"-r", remote(served / "tree"), (stage / "mine").string()}, stage / "mine"}}) {
        SCOPED_TRACE(c.request.back());
        std::string content = sshtest::readFile(c.untouched.string());
        Run refused = run(keyLogin(c.request));
        EXPECT_EQ(refused.status, 1) << refused.output;
        EXPECT_NE(refused.output.find("conflicting local names"), std::string::npos) << refused.output;
        EXPECT_NE(refused.events.find("conflicting local names"), std::string::npos) << refused.events;
        EXPECT_EQ(sshtest::readFile(c.untouched.string()), content);
    }
    EXPECT_TRUE(fs::is_symlink(stage / "link"));
}

TEST_F(VoskSshd, KeptTimesBothWaysInsideFoldersToo)
{
    const time_t then = 1000000000; // 2001-09-09
    auto setTime = [&](const fs::path &path) {
        timeval times[2] = {{then, 0}, {then, 0}};
        ASSERT_EQ(utimes(path.c_str(), times), 0);
    };
    auto timeOf = [](const fs::path &path) {
        struct stat info {};
        stat(path.c_str(), &info);
        return info.st_mtime;
    };
    fs::path local = local_.path(), served = served_.path();
    writeFile(local / "up" / "inner", "x");
    writeFile(local / "single", "y");
    setTime(local / "up" / "inner");
    setTime(local / "single");
    EXPECT_COPIED(run(keyLogin({"-p", (local / "single").string(), remote(served / "single")})));
    EXPECT_COPIED(run(keyLogin({"-r", "-p", (local / "up").string(), remote(served / "up")})));
    EXPECT_EQ(timeOf(served / "single"), then);
    EXPECT_EQ(timeOf(served / "up" / "inner"), then);
    EXPECT_COPIED(run(keyLogin({(local / "single").string(), remote(served / "unkept")})));
    EXPECT_NE(timeOf(served / "unkept"), then);

    EXPECT_COPIED(run(keyLogin({"-p", remote(served / "single"), (local / "single back").string()})));
    EXPECT_COPIED(run(keyLogin({"-r", "-p", remote(served / "up"), (local / "up back").string()})));
    EXPECT_EQ(timeOf(local / "single back"), then);
    EXPECT_EQ(timeOf(local / "up back" / "inner"), then);
    EXPECT_COPIED(run(keyLogin({remote(served / "single"), (local / "unkept back").string()})));
    EXPECT_NE(timeOf(local / "unkept back"), then);
}

TEST_F(VoskSshd, PinsDecideWithoutAskingAndAMismatchCopiesNothing)
{
    writeFile(fs::path(served_.path()) / "file", "pinned");
    HelperProcess::Environment env = copyEnvironment();
    env["TIDEWELL_TRANSPORT_OPTIONS"] = *ed25519Only().encodedValue();
    const std::string wrong = "SHA256:" + std::string(43, 'A');
    for (bool matching : {true, false}) {
        SCOPED_TRACE(matching);
        TrelkApplication app;
        app.hostKey = kit::SSHHostKeyDecision::cancel; // a question would end the run
        fs::path target = fs::path(local_.path()) / (matching ? "matching" : "mismatching");
        Run r = run(keyLogin({"-hostkey", matching ? ed25519Fingerprint(*server_) : wrong,
                              remote(fs::path(served_.path()) / "file"), target.string()}),
                    app, env);
        EXPECT_EQ(r.status == 0, matching) << r.output << r.events;
        EXPECT_TRUE(app.hostKeyRequests.empty());
        EXPECT_EQ(fs::exists(target), matching);
    }
}

TEST_F(VoskSshd, TheAgentIsUsedOnlyWhenAllowed)
{
    test_support::AgentProcess agent;
    server_->authorize(sshtest::readFile(agent.publicKeyPath()));
    writeFile(fs::path(served_.path()) / "file", "by agent");
    HelperProcess::Environment env = copyEnvironment();
    env["SSH_AUTH_SOCK"] = agent.socket();
    for (bool useAgent : {true, false}) {
        SCOPED_TRACE(useAgent);
        TrelkApplication app;
        app.cancelAuthentication = true; // a password prompt means the agent was not used
        fs::path target = fs::path(local_.path()) / (useAgent ? "agent" : "none");
        Run r = run({"-sftp", "-P", std::to_string(server_->port()), useAgent ? "-agent" : "-noagent", "-l",
                     "root", remote(fs::path(served_.path()) / "file"), target.string()},
                    app, env);
        EXPECT_EQ(r.status == 0, useAgent) << r.output << r.events;
        EXPECT_EQ(r.events.find("Server accepts agent key \"forwarded-key\"") != std::string::npos, useAgent)
            << r.events;
        EXPECT_EQ(app.prompts.empty(), useAgent);
        EXPECT_EQ(fs::exists(target), useAgent);
    }
}

TEST_F(VoskSshd, ABlankUserNameIsAskedAndThePasswordGoesNowhere)
{
    writeFile(fs::path(served_.path()) / "file", "by password");
    const std::vector<std::string> request{"-sftp", "-P", std::to_string(server_->port()), "-noagent",
                                           remote(fs::path(served_.path()) / "file")};
    TrelkApplication app;
    app.answers = {"root", "test-password"};
    std::vector<std::string> args = request;
    args.push_back(local_.file("asked"));
    Run r = run(args, app);
    EXPECT_COPIED(r);
    ASSERT_GE(app.prompts.size(), 2u);
    EXPECT_TRUE(app.prompts[0].toServer);
    ASSERT_EQ(app.prompts[0].prompts.size(), 1u);
    EXPECT_TRUE(app.prompts[0].prompts[0].echo);
    EXPECT_TRUE(app.prompts[1].toServer);
    ASSERT_EQ(app.prompts[1].prompts.size(), 1u);
    EXPECT_FALSE(app.prompts[1].prompts[0].echo);
    EXPECT_EQ(r.output.find("test-password"), std::string::npos);
    EXPECT_EQ(r.events.find("test-password"), std::string::npos);
    EXPECT_EQ(sshtest::readFile(local_.file("asked")), "by password");

    TrelkApplication cancelling;
    cancelling.cancelAuthentication = true;
    args.back() = local_.file("cancelled");
    Run cancelled = run(args, cancelling);
    EXPECT_NE(cancelled.status, 0);
    EXPECT_FALSE(fs::exists(local_.file("cancelled")));
}

TEST_F(VoskSshd, AHangUpEndsACopyAtOnce)
{
    // A large sparse file keeps the upload busy long enough to be hung up in the middle.
    fs::path big = fs::path(local_.path()) / "big";
    sshtest::writeSparseFile(big, std::uint64_t(16) << 30);
    TrelkApplication app;
    HelperProcess vosk(helperPath("vosk"), keyLogin({big.string(), remote(fs::path(served_.path()) / "big")}),
                       copyEnvironment(), true);
    vosk.onMessage = std::ref(app);
    ASSERT_TRUE(vosk.waitForOutput("%", 30000)) << vosk.output() << events(vosk);
    vosk.hangUp();
    auto hungUp = std::chrono::steady_clock::now();
    std::optional<int> status = vosk.waitExit(5000);
    EXPECT_LT(std::chrono::steady_clock::now() - hungUp, std::chrono::milliseconds(1500));
    ASSERT_TRUE(status.has_value());
    EXPECT_NE(*status, 0);
}

// Ctrl-C on the terminal, SIGTERM or a hang-up once the copy has written a MiB: vosk ends with
// status 1, not by the signal, saying on the terminal (on a line of its own, past the progress
// line) and in the Event Log that the copy was cancelled. What a download wrote is gone; an
// upload's remote partial stays.
TEST_F(VoskSshd, ASignalCancelsACopyAndTheDownloadLeavesNothing)
{
    struct Case {
        const char *name;
        bool download; // else an upload
        std::function<void(HelperProcess &)> signal;
    };
    auto interrupt = [](HelperProcess &vosk) { vosk.type("\x03"); };
    auto terminate = [](HelperProcess &vosk) { ASSERT_EQ(kill(vosk.pid(), SIGTERM), 0); };
    auto hangUp = [](HelperProcess &vosk) { vosk.hangUp(); };
    const fs::path local = local_.path(), served = served_.path();
    for (const Case &c :
         {Case{"download, Ctrl-C", true, interrupt}, Case{"download, SIGTERM", true, terminate},
          Case{"download, hang-up", true, hangUp}, Case{"upload, Ctrl-C", false, interrupt}}) {
        SCOPED_TRACE(c.name);
        const bool download = c.download;
        // A large sparse file keeps the copy busy for far longer than the test waits.
        const fs::path source = (download ? served : local) / "big";
        const fs::path target = (download ? local : served) / (std::string("copy of big, ") + c.name);
        sshtest::writeSparseFile(source, std::uint64_t(16) << 30);
        TrelkApplication app;
        HelperProcess vosk(helperPath("vosk"),
                           keyLogin(download ? std::vector<std::string>{remote(source), target.string()}
                                             : std::vector<std::string>{source.string(), remote(target)}),
                           copyEnvironment(), true);
        vosk.onMessage = std::ref(app);
        ASSERT_TRUE(vosk.waitUntil(
            [&] { return sshtest::fileSize(target).value_or(0) >= (1u << 20) || vosk.exited(); }, 30000))
            << vosk.output() << events(vosk);
        ASSERT_FALSE(vosk.exited()) << vosk.output() << events(vosk);
        c.signal(vosk);
        EXPECT_EQ(vosk.waitExit(10000), 1) << vosk.output() << events(vosk);
        EXPECT_NE(vosk.output().find("\nThe copy was cancelled."), std::string::npos) << vosk.output();
        EXPECT_NE(events(vosk).find("The copy was cancelled."), std::string::npos) << events(vosk);
        if (download)
            EXPECT_FALSE(sshtest::fileSize(target))
                << *sshtest::fileSize(target) << " bytes left at the target";
        else
            EXPECT_GE(sshtest::fileSize(target).value_or(0), 1u << 20) << "the remote partial went";
    }
}

// The terminal left unread from the start: the progress lines wait in vosk's own queue, the copy
// goes on past what the terminal holds, and SIGTERM still ends it at once, within a second, the
// Event Log told.
TEST_F(VoskSshd, ASigtermEndsACopyWhoseTerminalIsUnread)
{
    constexpr int kFiles = 20000;
    // Each file's two progress lines take some 40 bytes: a copy that waited for the terminal
    // would stop within its first thousand files.
    constexpr long kPastTheTerminal = 2500;
    fs::path tree = fs::path(local_.path()) / "many";
    for (int i = 0; i < kFiles; i++)
        writeFile(tree / ("f" + std::to_string(i)), "x");
    const fs::path target = fs::path(served_.path()) / "many";
    auto uploaded = [&target] {
        std::error_code error;
        fs::directory_iterator files(target, error);
        return error ? 0L : static_cast<long>(std::distance(files, fs::directory_iterator{}));
    };
    TrelkApplication app;
    HelperProcess vosk(helperPath("vosk"), keyLogin({"-r", tree.string(), remote(target)}), copyEnvironment(),
                       true);
    vosk.onMessage = std::ref(app);
    vosk.readTerminal(false);
    ASSERT_TRUE(vosk.waitUntil([&] { return uploaded() >= kPastTheTerminal || vosk.exited(); }, 60000))
        << uploaded() << " files uploaded, the terminal unread" << events(vosk);
    ASSERT_FALSE(vosk.exited()) << events(vosk);
    ASSERT_EQ(kill(vosk.pid(), SIGTERM), 0);
    const auto signalled = std::chrono::steady_clock::now();
    EXPECT_EQ(vosk.waitExit(30000), 1) << uploaded() << " files uploaded" << events(vosk);
    const auto took = std::chrono::steady_clock::now() - signalled;
    EXPECT_LT(took, std::chrono::seconds(1))
        << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
        << " ms from SIGTERM to the exit";
    EXPECT_NE(events(vosk).find("The copy was cancelled."), std::string::npos) << events(vosk);
}

// The jump host is a second sshd; the destination is reached through its channel.
TEST_F(VoskSshd, ACopyGoesThroughAJumpHost)
{
    SshdServer jump;
    ASSERT_TRUE(jump.running());
    writeFile(fs::path(served_.path()) / "file", "beyond the jump host");
    kit::TransportOverrides transport = ed25519Only();
    kit::ProxyOptions proxy;
    proxy.method = kit::ProxyMethod::sshJump;
    proxy.host = "127.0.0.1";
    proxy.port = jump.port();
    proxy.includeLocalhost = true;
    proxy.jumpUsername = "root";
    proxy.jumpPrivateKeyPath = jump.userKeyPath();
    transport.proxy = proxy;
    HelperProcess::Environment env = copyEnvironment();
    env["TIDEWELL_TRANSPORT_OPTIONS"] = *transport.encodedValue();
    TrelkApplication app;
    Run r = run(keyLogin({remote(fs::path(served_.path()) / "file"), local_.file("jumped")}), app, env);
    EXPECT_COPIED(r);
    EXPECT_NE(r.events.find("through the SSH jump host"), std::string::npos) << r.events;
    ASSERT_EQ(app.hostKeyRequests.size(), 2u);
    EXPECT_TRUE(app.hostKeyRequests[0].isJumpHost);
    EXPECT_EQ(sshtest::readFile(local_.file("jumped")), "beyond the jump host");
}

// A server whose listings hold names that would leave the folder they are listed in.
TEST(VoskHostileListing, UnsafeNamesAreRefusedBeforeAnythingIsWritten)
{
    sshtest::AsyncsshServer server(0, "sftp");
    ASSERT_TRUE(server.running());
    struct Case {
        const char *folder;
        bool copied;
    };
    for (const Case &c : {Case{"/escape", false}, Case{"/slash", false}, Case{"/dots", true}}) {
        SCOPED_TRACE(c.folder);
        TempDir outer;
        fs::path stage = fs::path(outer.path()) / "stage";
        fs::create_directory(stage);
        TrelkApplication app;
        HelperProcess vosk(helperPath("vosk"),
                           {"-sftp", "-P", std::to_string(server.port()), "-noagent", "-l", "anyone", "-r",
                            std::string("127.0.0.1:") + c.folder, (stage / "download").string()},
                           copyEnvironment(), true);
        vosk.onMessage = std::ref(app);
        std::optional<int> status = vosk.waitExit(60000);
        EXPECT_EQ(status == 0, c.copied) << vosk.output() << events(vosk);
        // Nothing beside the stage, and inside it at most the one safe file.
        EXPECT_EQ(treeOf(outer.path()).size(), c.copied ? 3u : 1u) << vosk.output();
        if (c.copied) {
            EXPECT_EQ(sshtest::readFile((stage / "download" / "fine").string()),
                      "served by the hostile listing\n");
        } else {
            EXPECT_NE(vosk.output().find("unsafe name"), std::string::npos) << vosk.output();
            EXPECT_FALSE(fs::exists(stage / "download"));
        }
    }
}

// A server that opens channels while a download waits on it: each is refused, the first logged,
// the rest counted, the total by the copy's end.
TEST(VoskHostileServer, ChannelsTheServerOpensDuringACopyAreLoggedOnceAndCounted)
{
    sshtest::AsyncsshServer server(0, "sftp");
    ASSERT_TRUE(server.running());
    TempDir local;
    TrelkApplication app;
    HelperProcess vosk(helperPath("vosk"),
                       {"-sftp", "-P", std::to_string(server.port()), "-noagent", "-l", "anyone",
                        "127.0.0.1:/opening/20000", local.file("copied")},
                       copyEnvironment(), true);
    vosk.onMessage = std::ref(app);
    ASSERT_EQ(vosk.waitExit(120000), 0) << vosk.output() << events(vosk);
    EXPECT_EQ(sshtest::readFile(local.file("copied")), "served by the hostile listing\n");
    const std::string log = events(vosk);
    auto lines = [&](const std::string &line) {
        size_t count = 0;
        for (size_t at = log.find(line + "\n"); at != std::string::npos; at = log.find(line + "\n", at + 1))
            count += at == 0 || log[at - 1] == '\n';
        return count;
    };
    EXPECT_EQ(lines("Refused a channel of type \"forwarded-tcpip\" opened by the server"), 1u) << log;
    EXPECT_EQ(lines("Refused 20000 channels in all of unsupported types opened by the server"), 1u) << log;
    EXPECT_LE(std::count(log.begin(), log.end(), '\n'), 60) << log;
}

} // namespace
