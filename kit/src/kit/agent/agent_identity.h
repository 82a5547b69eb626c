/*
 * AgentIdentity: one key or user certificate as the agent lists it (the blob exactly as sent,
 * its key type and its cleaned comment), with the texts the agent window shows for it and the
 * authorized-keys line that public-key export writes. A certificate-type blob is handed to
 * ssh_user_certificate.h; one it refuses stays listed, unparsed.
 */
#pragma once

#include "kit/records/ssh_user_certificate.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kit {

class AgentIdentity {
public:
    // `algorithm` is the blob's key type (1-128 printable ASCII bytes) and `comment` already went
    // through the display filter; AgentProtocol::identities checks both. Never fails.
    AgentIdentity(std::vector<std::uint8_t> blob, std::string algorithm, std::string comment);

    const std::vector<std::uint8_t> &blob() const { return blob_; }
    const std::string &algorithm() const { return algorithm_; }
    const std::string &comment() const { return comment_; }
    // Present when the key type is a certificate type and the parser accepted the blob.
    const std::optional<SSHUserCertificate> &certificate() const { return certificate_; }

    // The padded Base64 of the blob; unique within one list from the agent.
    std::string id() const;
    // The key type is a certificate type, parsed or not.
    bool isCertificate() const;
    // "ssh-ed25519 certificate" for "ssh-ed25519-cert-v01@openssh.com"; other types unchanged.
    std::string displayAlgorithm() const;
    // The list's one-line label (character counts are grapheme clusters).
    std::string displayName() const;
    // "SHA256:" fingerprint of the certified key for a parsed certificate, else of the blob.
    std::string fingerprint() const;
    // The detail pane's lines, joined by line feeds.
    std::string details() const;
    // The authorized-keys line: type, Base64 blob and the comment when there is one.
    std::string authorizedKey() const;

    friend bool operator==(const AgentIdentity &, const AgentIdentity &) = default;

private:
    std::vector<std::uint8_t> blob_;
    std::string algorithm_;
    std::string comment_;
    std::optional<SSHUserCertificate> certificate_;
};

} // namespace kit
