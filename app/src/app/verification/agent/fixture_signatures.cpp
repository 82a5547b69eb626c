/*
 * The signing checks' ssh-keygen runs (fixture_signatures.h).
 */
#include "app/verification/agent/fixture_signatures.h"

#include "app/verification/agent/agent_fixture_files.h"
#include "app/verification/agent/curve_signature.h"

namespace app::verification {

namespace {

constexpr char signingNamespace[] = "tidewell-native-test";
constexpr char signerPrincipal[] = "tidewell-fixture";

} // namespace

void writeSignerFiles(std::string_view line, const std::filesystem::path &signer,
                      const std::filesystem::path &allowed)
{
    std::string publicLine(line);
    publicLine.append("\n");
    writeNewFile(signer, publicLine);
    // Built by appending: gcc 12 warns falsely about a chain of + over this literal.
    std::string allowedLine = signerPrincipal;
    allowedLine.append(" ").append(publicLine);
    writeNewFile(allowed, allowedLine);
}

// Plain functions: the argument lists are made here rather than in a coroutine's frame.
Task<std::string> signThroughAgent(std::filesystem::path signer, std::string message,
                                   std::filesystem::path socket)
{
    return curveSignature({"-Y", "sign", "-n", signingNamespace, "-f", signer.string()}, std::move(message),
                          std::move(socket));
}

Task<std::string> verifyWithoutAgent(std::filesystem::path allowed, std::filesystem::path signature,
                                     std::string message)
{
    return curveSignature({"-Y", "verify", "-I", signerPrincipal, "-n", signingNamespace, "-f",
                           allowed.string(), "-s", signature.string()},
                          std::move(message), std::nullopt);
}

Task<bool> signingSucceeded(Task<std::string> signing)
{
    try {
        co_await signing;
    } catch (const std::exception &) {
        co_return false;
    }
    co_return true;
}

} // namespace app::verification
