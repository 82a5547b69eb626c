/*
 * OpenSSH user certificates presented with their key: the one-line certificate file
 * ("<type> <base64> [comment]") or a blob from an agent, read with the shared certificate parser
 * (hostkey/host_certificate.cpp) and required to be a user certificate. Used by auth/identity.cpp.
 */
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ssh/base/bytes.h"

namespace ssh {

struct UserCertificate {
    std::string type; // "ssh-ed25519-cert-v01@openssh.com", ...
    Bytes blob; // the whole certificate, as presented to the server
    Bytes keyBlob; // the certified plain public key
    uint64_t validAfter = 0, validBefore = 0;

    static std::optional<UserCertificate> fromBlob(ByteView blob);
    // The public-line form; nullopt when it is not one well-formed user-certificate line.
    static std::optional<UserCertificate> fromLine(std::string_view text);
};

// True when a key type names an OpenSSH certificate.
bool isCertificateType(std::string_view type);

} // namespace ssh
