/*
 * OpenSSH host certificates (*-cert-v01@openssh.com): parsing, and the check against the trusted
 * authorities the caller gives (authority key, its host-match predicate), the principals, the
 * validity period and the critical options. Used by the transport when a certificate host-key
 * algorithm is negotiated.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ssh/base/bytes.h"
#include "ssh/hostkey/public_key.h"

namespace ssh {

struct HostCertificate {
    std::string type;
    Bytes keyBlob; // the certified plain public key, rebuilt as a key blob
    uint64_t serial = 0;
    uint32_t certType = 0;
    std::string keyId;
    std::vector<std::string> principals;
    uint64_t validAfter = 0, validBefore = 0;
    std::vector<std::string> criticalOptions;
    Bytes caBlob;
    Bytes signature;
    Bytes signedPart; // the certificate up to and including the authority key

    static std::optional<HostCertificate> parse(ByteView blob);
};

// A trusted host certification authority: its public-key blob and the predicate of its host-match
// expression (the caller evaluates the expression; it is stored with the authority).
struct TrustedAuthority {
    Bytes keyBlob;
    std::function<bool(std::string_view host, uint16_t port)> admits;
    // For an RSA authority, the signature kinds its record permits.
    bool rsaSha1 = false, rsaSha256 = true, rsaSha512 = true;
};

// Empty when the certificate is trusted for host:port at time now (seconds since the epoch),
// else the reason it is not.
std::string checkHostCertificate(const HostCertificate &cert,
                                 const std::vector<TrustedAuthority> &authorities, std::string_view host,
                                 uint16_t port, uint64_t now);

} // namespace ssh
