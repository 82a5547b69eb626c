/*
 * The authentication layer against python3-asyncssh, which can ask anything: keyboard-interactive
 * rounds with prompts and echo flags, a zero-prompt round with an instruction (shown to the
 * caller) and an empty one (answered at once), a cancelled round, password logins, a partial
 * success after a password, and a password change request, which is refused cleanly by moving on.
 */
#include <gtest/gtest.h>

#include "support/auth_run.h"
#include "support/sshd_server.h"

#include <algorithm>
#include <iterator>

namespace {

using namespace sshtest;
using ssh::AuthConfig;
using ssh::AuthMethod;
using ssh::AuthStatus;
using ssh::PromptKind;

class AsyncsshAuth : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server_ = new AsyncsshServer(0, "auth"); }
    static void TearDownTestSuite()
    {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(server_->running()); }

    static AuthConfig config(const std::string &user, std::vector<AuthMethod> methods)
    {
        AuthConfig c;
        c.user = user;
        c.methods = std::move(methods);
        return c;
    }
    static AsyncsshServer *server_;
};

AsyncsshServer *AsyncsshAuth::server_ = nullptr;

ssh::PromptAnswers answers(std::initializer_list<const char *> texts)
{
    std::vector<ssh::SecretBytes> v;
    for (const char *t : texts)
        v.emplace_back(ssh::asBytes(t));
    return v;
}

TEST_F(AsyncsshAuth, KeyboardInteractiveRoundsWithPromptsAndZeroPromptRounds)
{
    AuthRun r = runAuth(server_->port(), config("kbd", {AuthMethod::keyboardInteractive}),
                        [](const ssh::PromptRequest &req, int) {
                            return req.prompts.empty() ? answers({}) : answers({"kestrune", "s3cret"});
                        });
    EXPECT_EQ(r.status, AuthStatus::succeeded) << r.all();
    EXPECT_EQ(r.method, "keyboard-interactive");
    // The empty third round never reaches the caller.
    ASSERT_EQ(r.prompts.size(), 2u) << r.all();
    const auto &first = r.prompts[0];
    EXPECT_EQ(first.kind, PromptKind::keyboardInteractive);
    EXPECT_TRUE(first.fromServer);
    EXPECT_TRUE(first.toServer);
    EXPECT_EQ(first.name, "Round one");
    EXPECT_EQ(first.instruction, "Answer the questions\nbelow.");
    ASSERT_EQ(first.prompts.size(), 2u);
    EXPECT_EQ(first.prompts[0].text, "Name: ");
    EXPECT_TRUE(first.prompts[0].echo);
    EXPECT_EQ(first.prompts[1].text, "Secret: ");
    EXPECT_FALSE(first.prompts[1].echo);
    EXPECT_EQ(r.prompts[1].instruction, "Welcome, kestrune.");
    EXPECT_TRUE(r.prompts[1].prompts.empty());
}

TEST_F(AsyncsshAuth, WrongAndCancelledKeyboardInteractive)
{
    AuthRun wrong = runAuth(server_->port(), config("kbd", {AuthMethod::keyboardInteractive}),
                            [](const ssh::PromptRequest &req, int) {
                                return req.prompts.empty() ? answers({}) : answers({"kestrune", "guess"});
                            });
    EXPECT_EQ(wrong.status, AuthStatus::failed) << wrong.all();
    EXPECT_EQ(wrong.prompts.size(), 3u); // one round per attempt

    AuthRun cancelled = runAuth(server_->port(), config("kbd", {AuthMethod::keyboardInteractive}));
    EXPECT_EQ(cancelled.status, AuthStatus::cancelled);
    EXPECT_EQ(cancelled.prompts.size(), 1u);
}

TEST_F(AsyncsshAuth, PasswordAndARefusedChangeRequest)
{
    AuthRun ok = runAuth(server_->port(), config("pw", {AuthMethod::password}), answerAll("letmein"));
    EXPECT_EQ(ok.status, AuthStatus::succeeded) << ok.all();
    EXPECT_EQ(ok.method, "password");

    // The change request ends the password method; keyboard-interactive then has its turn.
    AuthRun change =
        runAuth(server_->port(), config("changer", {AuthMethod::password, AuthMethod::keyboardInteractive}),
                answerAll("old"));
    EXPECT_EQ(change.status, AuthStatus::failed) << change.all();
    EXPECT_EQ(change.prompts.size(), 1u);
    EXPECT_TRUE(change.logged("The server asks for a new password (Your password has expired)"))
        << change.all();
    EXPECT_TRUE(change.logged("No more authentication methods")) << change.all();
}

// The log's lines about passwords, in order.
std::vector<std::string> passwordLines(const AuthRun &run)
{
    std::vector<std::string> lines;
    std::copy_if(run.logs.begin(), run.logs.end(), std::back_inserter(lines),
                 [](const std::string &line) { return line.starts_with("Password "); });
    return lines;
}

// A right password answered with a partial success was accepted, and more is wanted: the log and
// the next prompt say so, while a wrong one before it is refused as ever.
TEST_F(AsyncsshAuth, APartialSuccessIsToldAsAcceptedAndMoreWanted)
{
    const std::string accepted = "Password accepted; the server asks for more authentication.";
    struct Case {
        const char *what;
        std::vector<const char *> typed;
        std::vector<std::string> instructions; // of each prompt
        std::vector<std::string> passwords; // the log's lines about them, in order
    } cases[] = {
        {"the first password in part", {"letmein", "second"}, {"", accepted}, {"Password accepted"}},
        {"a wrong one first",
         {"wrong", "letmein", "second"},
         {"", "Permission denied, please try again.", accepted},
         {"Password refused", "Password accepted"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        AuthRun r = runAuth(server_->port(), config("partial", {AuthMethod::password}),
                            [&](const ssh::PromptRequest &, int index) {
                                return answers({c.typed.at(static_cast<size_t>(index))});
                            });
        EXPECT_EQ(r.status, AuthStatus::succeeded) << r.all();
        EXPECT_EQ(r.method, "password");
        ASSERT_EQ(r.prompts.size(), c.instructions.size()) << r.all();
        for (size_t i = 0; i < r.prompts.size(); i++)
            EXPECT_EQ(r.prompts[i].instruction, c.instructions[i]) << i;
        EXPECT_EQ(passwordLines(r), c.passwords) << r.all();
        EXPECT_LT(r.indexOf("Password accepted"), r.indexOf("Partial success; the server wants more: "))
            << r.all();
    }
}

} // namespace
