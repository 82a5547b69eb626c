/*
 * End to end with the real agent: a key added with "ssh-add -c" into the guardian's agent is used
 * by "ssh-keygen -Y sign" only when the reply file says "1"; the agent's question reaches the
 * request file as the agent wrote it.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "../shared/temp_dir.h"
#include "../shared/unix_socket.h"
#include "support/guardian_process.h"
#include "support/request_files.h"

namespace guardian_test {
namespace {

// Answers the first request that appears with reply, and keeps its question.
void answerFirstRequest(const AgentFolder &folder, const std::string &reply, std::string *question)
{
    std::string request = waitForRequest(folder);
    if (request.empty())
        return;
    *question = test_support::readFile(folder.file(request));
    placeReply(folder, request, reply);
}

TEST(ConfirmationAgentTest, ASignatureNeedsTheReplyOne)
{
    test_support::TempDir keys;
    ASSERT_EQ(test_support::run("ssh-keygen -q -N '' -t ed25519 -C confirmed-key -f " + keys.file("key")), 0);
    std::string fingerprint;
    ASSERT_EQ(test_support::run("ssh-keygen -lf " + keys.file("key.pub"), &fingerprint), 0);
    fingerprint = fingerprint.substr(fingerprint.find(' ') + 1);
    fingerprint = fingerprint.substr(0, fingerprint.find(' '));
    std::string public_line = test_support::readFile(keys.file("key.pub"));
    test_support::writeFile(keys.file("allowed"), "tester " + public_line);
    test_support::writeFile(keys.file("message"), "signed text\n");

    AgentFolder folder;
    GuardianProcess guardian({.arguments = {folder.path(), "--native-confirmation"}});
    std::string last_seen;
    ASSERT_TRUE(waitUntil([&] { return test_support::acceptsConnections(folder.socket(), &last_seen); }))
        << last_seen;
    const std::string with_agent = "SSH_AUTH_SOCK=" + folder.socket() + " ";
    ASSERT_EQ(test_support::run(with_agent + "ssh-add -c " + keys.file("key")), 0);

    for (const char *reply : {"1", "0"}) {
        SCOPED_TRACE(reply);
        unlink(keys.file("message.sig").c_str());
        std::string question;
        std::thread answerer(answerFirstRequest, std::cref(folder), reply, &question);
        int signed_status = test_support::run(with_agent + "ssh-keygen -Y sign -n file -f " +
                                              keys.file("key.pub") + " " + keys.file("message"));
        answerer.join();
        EXPECT_NE(question.find(fingerprint), std::string::npos) << question;
        EXPECT_NE(question.find('\n'), std::string::npos) << "the agent's lines arrive unchanged";
        EXPECT_NE(question.back(), '\n');
        if (reply[0] == '1') {
            EXPECT_EQ(signed_status, 0);
            EXPECT_EQ(test_support::run("ssh-keygen -Y verify -n file -f " + keys.file("allowed") +
                                        " -I tester -s " + keys.file("message.sig") + " < " +
                                        keys.file("message")),
                      0);
        } else {
            EXPECT_NE(signed_status, 0);
            EXPECT_FALSE(std::filesystem::exists(keys.file("message.sig")));
        }
        EXPECT_TRUE(waitUntil([&] {
            for (const auto &entry : std::filesystem::directory_iterator(folder.path()))
                if (entry.path().filename() != "agent.sock")
                    return false;
            return true;
        })); // the asker removed its own files
    }

    guardian.closeLifeline();
    EXPECT_EQ(exitCode(guardian.waitExit()), 0);
    EXPECT_FALSE(std::filesystem::exists(folder.path()));
}

} // namespace
} // namespace guardian_test
