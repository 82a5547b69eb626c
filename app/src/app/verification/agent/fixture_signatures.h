/*
 * The signing checks' runs of the system's ssh-keygen (curve_signature.h) under one fixture
 * namespace and principal: the signer's public key and its allowed-signers file written, a
 * message signed through an agent, a signature verified with no agent, and whether a signing
 * delivered at all.
 */
#pragma once

#include "app/tasks/task.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace app::verification {

// The public key `line` (without its line feed) written new at `signer`, and the allowed-signers
// file at `allowed` naming the fixture principal for it. Throws std::system_error.
void writeSignerFiles(std::string_view line, const std::filesystem::path &signer,
                      const std::filesystem::path &allowed);

// The armoured signature of `message` by the key whose public half is at `signer`, made through
// the agent at `socket` on a worker thread.
Task<std::string> signThroughAgent(std::filesystem::path signer, std::string message,
                                   std::filesystem::path socket);

// The verification, with no agent, of `signature` over `message` by the fixture principal that
// `allowed` lists; throws as curveSignature does when it fails.
Task<std::string> verifyWithoutAgent(std::filesystem::path allowed, std::filesystem::path signature,
                                     std::string message);

// The signing task, answering only whether it delivered a signature.
Task<bool> signingSucceeded(Task<std::string> signing);

} // namespace app::verification
