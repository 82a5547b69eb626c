/*
 * The signing checks' ssh-keygen runs with the real tools: the signer files written for a key an
 * agent holds let its signature through that agent verify with no agent, for that message only;
 * a signing with no agent to answer is reported as not delivered.
 */
#include "signing_agent.h"

#include "../../qt_application.h"

#include "app/verification/agent/fixture_signatures.h"

#include "../../../kit/kit_test_support.h"

#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>

namespace {

namespace fs = std::filesystem;
using namespace app::verification;

// Whether the verification passed; its error is what the run threw.
app::Task<bool> verifies(fs::path allowed, fs::path signature, std::string message)
{
    try {
        app::Task<std::string> run =
            verifyWithoutAgent(std::move(allowed), std::move(signature), std::move(message));
        co_await run;
    } catch (const std::exception &) {
        co_return false;
    }
    co_return true;
}

TEST(FixtureSignatures, SignerFilesVerifyTheAgentsSignatureOfThatMessageOnly)
{
    app_test::ensureApplication();
    kit_test::TemporaryFolder files;
    agent_scenario_test::SigningAgent held = agent_scenario_test::startSigningAgent(files.path());
    std::string line = kit_test::readFile(held.publicKey);
    line.pop_back(); // the line feed
    const fs::path &socket = held.socket;

    const fs::path signer = files / "fixture-signer.pub";
    const fs::path allowed = files / "allowed";
    writeSignerFiles(line, signer, allowed);
    EXPECT_EQ(kit_test::readFile(signer), line + "\n");

    const std::string message = "signed \u03c0\n";
    app::Task<std::string> signing = signThroughAgent(signer, message, socket);
    const std::string signature = QCoro::waitFor(signing);
    ASSERT_TRUE(signature.starts_with("-----BEGIN SSH SIGNATURE-----")) << signature;
    const fs::path signatureFile = files / "message.sig";
    kit_test::writeFile(signatureFile, signature);
    EXPECT_TRUE(QCoro::waitFor(verifies(allowed, signatureFile, message)));
    EXPECT_FALSE(QCoro::waitFor(verifies(allowed, signatureFile, message + ".")));

    held.agent.terminate();
    EXPECT_FALSE(QCoro::waitFor(signingSucceeded(signThroughAgent(signer, message, socket))));
}

} // namespace
