/*
 * curveSignature against fake ssh-keygen scripts (ssh_keygen_seam.h) — the exact environment and
 * descriptors, input and output larger than a pipe at once, the status sentence, a missing
 * program, a child past the deadline that ignores SIGTERM — and one real round trip: a signature
 * made through a throw-away ssh-agent, verified with an allowed-signers file.
 */
#include "signing_agent.h"
#include "ssh_keygen_seam.h"

#include "../../qt_application.h"

#include "app/verification/agent/curve_signature.h"

#include "kit/base/profile_error.h"

#include "../../../kit/kit_test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <system_error>

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::UnorderedElementsAreArray;

namespace {

namespace fs = std::filesystem;
using agent_scenario_test::FakeKeygen;

using kit_test::lines;

// The message of the ProfileError the run throws, or "" when it returns.
std::string failureOf(const std::vector<std::string> &arguments, std::string_view input,
                      std::chrono::milliseconds deadline = app::verification::curveSignatureDeadline)
{
    try {
        app::verification::runCurveSignature(arguments, input, std::nullopt, deadline);
    } catch (const kit::ProfileError &error) {
        return error.message();
    }
    return "";
}

// Sets a variable of this process for the test's duration.
class InheritedVariable {
public:
    InheritedVariable(const char *name, const char *value) : name_(name) { ::setenv(name, value, 1); }
    ~InheritedVariable() { ::unsetenv(name_); }

private:
    const char *name_;
};

TEST(CurveSignature, TheChildSeesExactlyItsEnvironmentAndThreeDescriptors)
{
    const InheritedVariable agent("SSH_AUTH_SOCK", "/tmp/inherited-agent.sock");
    const InheritedVariable display("DISPLAY", ":7");
    const std::vector<std::string> fixed{"PATH=/usr/bin:/bin", "SSH_ASKPASS_REQUIRE=never",
                                         "SSH_ASKPASS=", "DISPLAY="};
    const struct {
        std::optional<fs::path> socket;
        std::string input;
        std::vector<std::string> extra;
    } cases[] = {
        {fs::path("/tmp/tidewell-agent-X/agent.sock"),
         "signed text\n",
         {"SSH_AUTH_SOCK=/tmp/tidewell-agent-X/agent.sock"}},
        {std::nullopt, "", {}},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.socket ? "with a socket" : "without one");
        // The listing runs in a subshell so that its redirection is not among the shell's descriptors.
        FakeKeygen fake("tr '\\0' '\\n' </proc/$$/environ >\"$(dirname \"$0\")/environment\"\n"
                        "(ls -l /proc/$$/fd) >\"$(dirname \"$0\")/descriptors\"\n"
                        "printf '%s\\n' \"$@\" >\"$(dirname \"$0\")/arguments\"\n"
                        "cat");
        const std::string output =
            app::verification::runCurveSignature({"-Y", "sign", "two words"}, row.input, row.socket);
        EXPECT_EQ(output, row.input) << "the whole input, closed, and the whole output";
        std::vector<std::string> environment = fixed;
        environment.insert(environment.end(), row.extra.begin(), row.extra.end());
        EXPECT_THAT(lines(kit_test::readFile(fake.folder() / "environment")),
                    UnorderedElementsAreArray(environment));
        EXPECT_THAT(lines(kit_test::readFile(fake.folder() / "arguments")),
                    ElementsAre("-Y", "sign", "two words"));

        // Besides the script the shell reads: the two pipes and the null device, nothing else.
        std::vector<std::string> descriptors;
        const std::regex entry(".* ([0-9]+) -> (.*)");
        for (const std::string &line : lines(kit_test::readFile(fake.folder() / "descriptors"))) {
            std::smatch match;
            if (std::regex_match(line, match, entry) && match[2].str() != fake.script().string())
                descriptors.push_back(match[1].str() + " " + match[2].str().substr(0, 5));
        }
        EXPECT_THAT(descriptors, ElementsAre("0 pipe:", "1 pipe:", "2 /dev/"));
    }
}

TEST(CurveSignature, InputAndOutputLargerThanAPipeFlowTogether)
{
    // cat writes as it reads: an input written whole before any output is read would stall both.
    FakeKeygen fake("cat");
    std::string input(4 << 20, '\0');
    for (std::size_t i = 0; i < input.size(); ++i)
        input[i] = static_cast<char>(i * 7 + i / 4096);
    EXPECT_EQ(app::verification::runCurveSignature({}, input, std::nullopt), input);
}

TEST(CurveSignature, ANonZeroExitGivesItsStatusWhetherOrNotTheInputWasRead)
{
    FakeKeygen reads("cat >/dev/null; exit 255");
    EXPECT_EQ(failureOf({}, "x"), "Independent curve signing/verification failed (255)");
    FakeKeygen ignores("exit 3");
    EXPECT_EQ(failureOf({}, std::string(1 << 20, 'x')), "Independent curve signing/verification failed (3)");
}

TEST(CurveSignature, AMissingProgramIsTheLaunchError)
{
    FakeKeygen fake("exit 0");
    fs::remove(fake.script());
    try {
        app::verification::runCurveSignature({}, "x", std::nullopt);
        ADD_FAILURE() << "ran a program that does not exist";
    } catch (const std::system_error &error) {
        EXPECT_EQ(error.code().value(), ENOENT) << error.what();
    }
}

TEST(CurveSignature, AChildPastTheDeadlineIsKilledAndReapedEvenIgnoringSIGTERM)
{
    FakeKeygen fake("trap '' TERM\necho $$ >\"$(dirname \"$0\")/pid\"\nexec sleep 30");
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(failureOf({}, "x", 300ms), "Independent curve signing/verification failed (timeout)");
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
    const pid_t child = std::stoi(kit_test::readFile(fake.folder() / "pid"));
    EXPECT_EQ(::kill(child, 0), -1) << "the child is gone, zombie included";
    EXPECT_EQ(errno, ESRCH);
}

// The main-thread task over the worker; an error comes back as its message.
app::Task<std::string> caught(std::vector<std::string> arguments, std::string input,
                              std::optional<fs::path> socket)
{
    try {
        app::Task<std::string> run =
            app::verification::curveSignature(std::move(arguments), std::move(input), std::move(socket));
        co_return co_await run;
    } catch (const std::exception &error) {
        co_return std::string("error: ") + error.what();
    }
}

TEST(CurveSignature, SignsThroughAnAgentAndVerifiesIndependently)
{
    app_test::ensureApplication();
    kit_test::TemporaryFolder files;
    const agent_scenario_test::SigningAgent signer = agent_scenario_test::startSigningAgent(files.path());

    const std::string message = "independently checked";
    app::Task<std::string> signing =
        caught({"-Y", "sign", "-n", "curve-test", "-f", signer.publicKey.string()}, message, signer.socket);
    const std::string signature = QCoro::waitFor(signing);
    ASSERT_TRUE(signature.starts_with("-----BEGIN SSH SIGNATURE-----")) << signature;

    kit_test::writeFile(files / "message.sig", signature);
    kit_test::writeFile(files / "allowed",
                        "signer@example namespaces=\"curve-test\" " + kit_test::readFile(signer.publicKey));
    const std::vector<std::string> verify{"-Y", "verify",
                                          "-I", "signer@example",
                                          "-n", "curve-test",
                                          "-f", (files / "allowed").string(),
                                          "-s", (files / "message.sig").string()};
    app::Task<std::string> verified = caught(verify, message, std::nullopt);
    EXPECT_THAT(QCoro::waitFor(verified), testing::Not(testing::StartsWith("error: ")));
    app::Task<std::string> tampered = caught(verify, message + ".", std::nullopt);
    EXPECT_THAT(QCoro::waitFor(tampered),
                testing::StartsWith("error: Independent curve signing/verification failed ("));
}

} // namespace
