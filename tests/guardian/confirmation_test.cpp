/*
 * Confirmation mode run directly, the test standing in for the agent that asks and for the
 * application that answers: refused questions, the request file's name and bytes, the reply
 * rules, the parent watch and the time limit. No file of a request is ever left behind.
 */
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>

#include "../shared/temp_dir.h"
#include "support/guardian_process.h"
#include "support/request_files.h"
#include "tidewell/agent_folder.h"

namespace guardian_test {
namespace {

std::vector<std::string> confirmEnvironment(const std::string &folder)
{
    return {"PATH=/usr/bin:/bin", "TIDEWELL_AGENT_CONFIRM_ROOT=" + folder, "SSH_ASKPASS_PROMPT=confirm"};
}

GuardianLaunch asking(const AgentFolder &folder, const std::string &question)
{
    return {.arguments = {question}, .environment = confirmEnvironment(folder.path())};
}

// A valid "1" reply outside the folder, for the cases that bring it in some other way.
std::string privateOne(const test_support::TempDir &outside)
{
    test_support::writeFile(outside.file("one"), "1");
    EXPECT_EQ(chmod(outside.file("one").c_str(), 0600), 0);
    return outside.file("one");
}

struct RefusedQuestion {
    const char *what;
    std::function<GuardianLaunch(AgentFolder &, std::vector<std::unique_ptr<AgentFolder>> &)> launch;
};

const RefusedQuestion kRefusedQuestions[] = {
    {"no prompt variable",
     [](AgentFolder &f, auto &) {
         return GuardianLaunch{
             .arguments = {"Allow?"},
             .environment = {"PATH=/usr/bin:/bin", "TIDEWELL_AGENT_CONFIRM_ROOT=" + f.path()}};
     }},
    {"another prompt",
     [](AgentFolder &f, auto &) {
         return GuardianLaunch{.arguments = {"Allow?"},
                               .environment = {"PATH=/usr/bin:/bin",
                                               "TIDEWELL_AGENT_CONFIRM_ROOT=" + f.path(),
                                               "SSH_ASKPASS_PROMPT=passphrase"}};
     }},
    {"an empty folder variable before a guardian command line",
     [](AgentFolder &f, auto &) {
         return GuardianLaunch{.arguments = {f.path()},
                               .environment = {"PATH=/usr/bin:/bin",
                                               "TIDEWELL_AGENT_CONFIRM_ROOT=", "SSH_ASKPASS_PROMPT=confirm"}};
     }},
    {"no question",
     [](AgentFolder &f, auto &) { return GuardianLaunch{.environment = confirmEnvironment(f.path())}; }},
    {"two arguments",
     [](AgentFolder &f, auto &) {
         return GuardianLaunch{.arguments = {"Allow?", "Really?"},
                               .environment = confirmEnvironment(f.path())};
     }},
    {"an empty question", [](AgentFolder &f, auto &) { return asking(f, ""); }},
    {"2049 bytes", [](AgentFolder &f, auto &) { return asking(f, std::string(2049, 'q')); }},
    {"a folder in mode 0755",
     [](AgentFolder &f, auto &) {
         chmod(f.path().c_str(), 0755);
         return asking(f, "Allow?");
     }},
    {"a folder of another owner",
     [](AgentFolder &f, auto &) {
         EXPECT_EQ(chown(f.path().c_str(), anotherUser(), static_cast<gid_t>(-1)), 0);
         return asking(f, "Allow?");
     }},
    {"a folder name with an underscore",
     [](AgentFolder &, auto &others) {
         std::string uuid = newUuid();
         uuid[8] = '_';
         others.push_back(std::make_unique<AgentFolder>(tidewell::kAgentFolderPrefix + uuid));
         return asking(*others.back(), "Allow?");
     }},
    {"a folder that is a symbolic link",
     [](AgentFolder &f, auto &others) {
         // The link lives inside a folder the case owns, so that it goes away with it.
         others.push_back(std::make_unique<AgentFolder>());
         std::string link = others.back()->path();
         rmdir(link.c_str());
         EXPECT_EQ(symlink(f.path().c_str(), link.c_str()), 0);
         return GuardianLaunch{.arguments = {"Allow?"}, .environment = confirmEnvironment(link)};
     }},
};

TEST(ConfirmationTest, RefusedQuestionsExitOneAndCreateNothing)
{
    for (const RefusedQuestion &c : kRefusedQuestions) {
        SCOPED_TRACE(c.what);
        AgentFolder folder;
        std::vector<std::unique_ptr<AgentFolder>> others;
        GuardianLaunch launch = c.launch(folder, others);
        std::string before = folderListing(folder.path());
        for (const auto &other : others)
            before += folderListing(other->path());
        GuardianProcess asker(launch);
        EXPECT_EQ(exitCode(asker.waitExit()), 1);
        std::string after = folderListing(folder.path());
        for (const auto &other : others)
            after += folderListing(other->path());
        EXPECT_EQ(after, before);
    }
}

// "confirm-", 32 lower-case hexadecimal digits, ".request".
bool requestNameShaped(const std::string &name)
{
    const std::string head = "confirm-", tail = ".request";
    if (name.size() != head.size() + 32 + tail.size())
        return false;
    if (name.compare(0, head.size(), head) != 0 || name.compare(head.size() + 32, tail.size(), tail) != 0)
        return false;
    return std::all_of(name.begin() + head.size(), name.begin() + head.size() + 32,
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

TEST(ConfirmationTest, TheRequestHoldsTheQuestionExactlyUnderARandomName)
{
    const std::string questions[] = {
        "Allow use of key /home/user/.ssh/id_ed25519?\nKey fingerprint SHA256:abc.",
        std::string(2048, 'q'),
        "\x01\xff tab\there \xe2\x9c\x93",
    };
    std::string previous_name;
    for (const std::string &question : questions) {
        AgentFolder folder;
        GuardianProcess asker(asking(folder, question));
        std::string request = waitForRequest(folder);
        EXPECT_TRUE(requestNameShaped(request)) << request;
        EXPECT_NE(request, previous_name);
        previous_name = request;
        EXPECT_EQ(test_support::readFile(folder.file(request)), question);
        struct stat st {};
        ASSERT_EQ(lstat(folder.file(request).c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 07777, 0600u);
        EXPECT_EQ(st.st_nlink, 1u);
        EXPECT_EQ(st.st_uid, geteuid());
        std::vector<std::string> entries;
        for (const auto &entry : std::filesystem::directory_iterator(folder.path()))
            entries.push_back(entry.path());
        EXPECT_EQ(entries, std::vector<std::string>{folder.file(request)}); // the temporary name is gone

        placeReply(folder, request, "1");
        EXPECT_EQ(exitCode(asker.waitExit()), 0);
        EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
    }
}

struct ReplyCase {
    const char *what;
    std::function<void(const AgentFolder &, const std::string &reply, const test_support::TempDir &outside)>
        answer;
    int exit_status;
};

const ReplyCase kReplies[] = {
    {"\"1\"", [](auto &f, auto &, auto &) { placeReply(f, waitForRequest(f), "1"); }, 0},
    {"\"0\"", [](auto &f, auto &, auto &) { placeReply(f, waitForRequest(f), "0"); }, 1},
    {"\"1\" and a line feed", [](auto &f, auto &, auto &) { placeReply(f, waitForRequest(f), "1\n"); }, 1},
    {"an empty file", [](auto &f, auto &, auto &) { placeReply(f, waitForRequest(f), ""); }, 1},
    {"mode 0644", [](auto &f, auto &, auto &) { placeReply(f, waitForRequest(f), "1", 0644); }, 1},
    {"another owner",
     [](auto &f, const std::string &reply, auto &outside) {
         std::string one = privateOne(outside);
         EXPECT_EQ(chown(one.c_str(), anotherUser(), static_cast<gid_t>(-1)), 0);
         EXPECT_EQ(rename(one.c_str(), f.file(reply).c_str()), 0);
     },
     1},
    {"a second hard link",
     [](auto &f, const std::string &reply, auto &outside) {
         EXPECT_EQ(link(privateOne(outside).c_str(), f.file(reply).c_str()), 0);
     },
     1},
    {"a named pipe",
     [](auto &f, const std::string &reply, auto &) { EXPECT_EQ(mkfifo(f.file(reply).c_str(), 0600), 0); }, 1},
    {"a symbolic link to a valid reply",
     [](auto &f, const std::string &reply, auto &outside) {
         EXPECT_EQ(symlink(privateOne(outside).c_str(), f.file(reply).c_str()), 0);
     },
     1},
};

TEST(ConfirmationTest, OnlyAPrivateOneByteOneIsAnAllow)
{
    for (const ReplyCase &c : kReplies) {
        SCOPED_TRACE(c.what);
        AgentFolder folder;
        test_support::TempDir outside;
        GuardianProcess asker(asking(folder, "Allow use of key?"));
        std::string request = waitForRequest(folder);
        ASSERT_FALSE(request.empty());
        c.answer(folder, replyName(request), outside);
        EXPECT_EQ(exitCode(asker.waitExit()), c.exit_status);
        EXPECT_TRUE(std::filesystem::is_empty(folder.path())); // a pipe too: the guardian never blocked on it
        if (std::filesystem::exists(outside.file("one"))) {
            EXPECT_EQ(test_support::readFile(outside.file("one")), "1");
        }
    }
}

// The asker's parent is a wrapper process; when the wrapper dies the asker is adopted by the test
// (a child subreaper), notices that its parent changed, and denies.
TEST(ConfirmationTest, AnAskerWhoseParentDiesDenies)
{
    AgentFolder folder;
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    GuardianLaunch launch = asking(folder, "Allow use of key?");
    int report[2];
    ASSERT_EQ(pipe2(report, O_CLOEXEC), 0);
    pid_t wrapper = fork();
    if (wrapper == 0) {
        GuardianProcess asker(launch);
        pid_t pid = asker.pid();
        ssize_t ignored = write(report[1], &pid, sizeof pid);
        (void)ignored;
        pause(); // until the test kills it
        _exit(0);
    }
    close(report[1]);
    pid_t asker = -1;
    ASSERT_EQ(read(report[0], &asker, sizeof asker), static_cast<ssize_t>(sizeof asker));
    close(report[0]);
    ASSERT_FALSE(waitForRequest(folder).empty());

    ASSERT_EQ(kill(wrapper, SIGKILL), 0);
    ASSERT_EQ(waitpid(wrapper, nullptr, 0), wrapper);
    int status = -1;
    EXPECT_TRUE(waitUntil([&] { return waitpid(asker, &status, WNOHANG) == asker; })); // far below the minute
    EXPECT_EQ(exitCode(status), 1);
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
    prctl(PR_SET_CHILD_SUBREAPER, 0);
}

TEST(ConfirmationTest, NoReplyWithinTheMinuteDenies)
{
    AgentFolder folder;
    auto start = std::chrono::steady_clock::now();
    GuardianProcess asker(asking(folder, "Allow use of key?"));
    ASSERT_FALSE(waitForRequest(folder).empty());
    EXPECT_EQ(exitCode(asker.waitExit(milliseconds(120000))), 1);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(59));
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

} // namespace
} // namespace guardian_test
