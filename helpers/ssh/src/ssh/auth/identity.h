/*
 * The keys the public-key method offers: key files (with an optional certificate file), and the
 * agent's identities, optionally only those matching the chosen key files. Also the choice of the
 * algorithm to announce and sign with (rsa-sha2-512/256 from the server's server-sig-algs).
 * Built from keys/ and agent/; used by authenticator.cpp.
 */
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ssh/agent/agent_client.h"
#include "ssh/keys/key_file.h"
#include "ssh/keys/user_certificate.h"

namespace ssh {

struct KeyFileRef {
    std::string path;
    std::string certificatePath; // empty: none
};

struct Identity {
    enum class Source : uint8_t { keyFile, agent };
    Source source{};
    std::string label; // for the event log
    std::string path; // the key file
    bool encrypted = false;
    Bytes keyBlob; // the plain public key; empty until decrypted when the file does not show it
    std::optional<UserCertificate> certificate;
    std::optional<PrivateKey> key; // a decrypted key file
};

using LogSink = std::function<void(std::string)>;

// Identities for one key file: its certificate first when one is named, then the plain key.
std::vector<Identity> keyFileIdentities(const KeyFileRef &ref, const LogSink &log);
// The agent's identities. With only_chosen, only those whose key (or certified key) is one of
// chosen_blobs.
std::vector<Identity> agentIdentities(AgentClient &agent, const std::vector<Bytes> &chosen_blobs,
                                      bool only_chosen, const LogSink &log);

struct SignatureChoice {
    std::string announce; // the public-key algorithm name in the request
    std::string sign; // the signature name
};
// server_sig_algs is empty when the server sent no extension list.
std::optional<SignatureChoice> chooseSignature(const Identity &id,
                                               const std::vector<std::string> &server_sig_algs);

} // namespace ssh
