/*
 * ImportedHostKey: one cached host key read from a Windows export, as the host-key trust store
 * (host_key_trust_store.h) reviews and writes it: its identity, its trust-file line and what the
 * review sheet shows of it. `identity` and `parse` read one registry value of the export
 * (windows_host_key_import.h walks the whole section).
 */
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

// What a registry value name says of its key: type "@" port ":" host.
struct HostKeyIdentity {
    std::string type; // not checked here
    int port = 0;
    std::string host; // percent-decoded; a name loses one trailing "."
    std::string id; // type "@" port ":" host
    bool canonical = false; // the host was written without a percent escape

    friend bool operator==(const HostKeyIdentity &, const HostKeyIdentity &) = default;
};

struct ImportedHostKey {
    std::string host; // host name or IPv6 literal
    int port = 0; // 1-65535
    std::string type; // the cache identifier of the key type, such as "rsa2"
    std::string cache; // the key's cache text
    std::vector<std::uint8_t> blob; // the SSH public-key blob

    // Throws ProfileError "Unsupported host-key identity." for a name that does not hold a checked
    // host and port.
    static HostKeyIdentity identity(std::string_view name);
    // A key from a value name and its string data: the numbers checked against the limits of the
    // type and put in canonical form, the blob built from them. Throws the identity's error, or
    // ProfileError "Unsupported host-key identity or key data.". Whether the numbers make a
    // valid key is left to the engine's validator.
    static ImportedHostKey parse(std::string_view name, std::string_view value);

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
