/*
 * ImportedHostKey: one cached host key read from a Windows export, as the host-key trust store
 * (host_key_trust_store.h) reviews and writes it: its identity, its trust-file line and what the
 * review sheet shows of it.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kit {

struct ImportedHostKey {
    std::string host;               // host name or IPv6 literal
    int port = 0;                   // 1-65535
    std::string type;               // the cache identifier of the key type, such as "rsa2"
    std::string cache;              // the key's cache text
    std::vector<std::uint8_t> blob; // the SSH public-key blob

    // type "@" port ":" host: the name of the key's line in the trust file.
    std::string id() const;
    // The trust-file line: id, one space, the cache text and a line feed.
    std::string line() const;
    // "SHA256:" and the unpadded Base64 of the blob's digest.
    std::string fingerprint() const;
    // "RSA", "DSA (legacy)", "Ed25519", ...; an unknown type shows as itself.
    std::string displayType() const;
    bool usesLegacyDSA() const { return type == "dss"; }

    friend bool operator==(const ImportedHostKey &, const ImportedHostKey &) = default;
};

} // namespace kit
