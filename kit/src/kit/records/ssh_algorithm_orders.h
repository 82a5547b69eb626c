/*
 * The three SSH preference orders a profile may override: cipher families, host-key groups and
 * key-exchange groups, each a stock list of identifiers with the warning marker "WARN" and the
 * labels the settings pages show. A stored order must hold every identifier exactly once; the
 * connection options and the transport overrides check it, and the line to the helper joins it.
 */
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

struct SSHAlgorithmEntry {
    std::string_view identifier;
    std::string_view label;
};

class SSHAlgorithmOrder {
public:
    constexpr SSHAlgorithmOrder(std::span<const SSHAlgorithmEntry> entries, std::string_view sentence)
        : entries_(entries), sentence_(sentence)
    {
    }

    // The stock order.
    std::vector<std::string> identifiers() const;
    std::span<const SSHAlgorithmEntry> entries() const { return entries_; }
    // The label of an identifier (exact match); any other text comes back unchanged.
    std::string_view label(std::string_view identifier) const;
    // An absent order passes; a present one must be a permutation of the stock order.
    // Throws ProfileError with this family's sentence.
    void validate(const std::optional<std::vector<std::string>> &order) const;

private:
    std::span<const SSHAlgorithmEntry> entries_;
    std::string_view sentence_;
};

inline constexpr std::string_view sshWarningMarker = "WARN";

namespace ssh_order_detail {
inline constexpr std::string_view warnLabel = "\u2014 warn below here \u2014";

inline constexpr std::array<SSHAlgorithmEntry, 8> ciphers{{
    {"aes", "AES (SSH-2 only)"},
    {"chacha20", "ChaCha20 (SSH-2 only)"},
    {"aesgcm", "AES-GCM (SSH-2 only)"},
    {"3des", "3DES"},
    {sshWarningMarker, warnLabel},
    {"des", "DES"},
    {"blowfish", "Blowfish"},
    {"arcfour", "Arcfour (SSH-2 only)"},
}};

inline constexpr std::array<SSHAlgorithmEntry, 6> hostKeys{{
    {"ed448", "Ed448"},
    {"ed25519", "Ed25519"},
    {"ecdsa", "ECDSA"},
    {"rsa", "RSA"},
    {"dsa", "DSA"},
    {sshWarningMarker, warnLabel},
}};

inline constexpr std::array<SSHAlgorithmEntry, 13> keyExchanges{{
    {"ntru-curve25519", "NTRU Prime / Curve25519 hybrid"},
    {"mlkem-curve25519", "ML-KEM / Curve25519 hybrid"},
    {"mlkem-nist", "ML-KEM / NIST ECDH hybrid"},
    {"ecdh", "ECDH key exchange"},
    {"dh-gex-sha1", "Diffie-Hellman group exchange"},
    {"dh-group18-sha512", "Diffie-Hellman group 18 (8192-bit)"},
    {"dh-group17-sha512", "Diffie-Hellman group 17 (6144-bit)"},
    {"dh-group16-sha512", "Diffie-Hellman group 16 (4096-bit)"},
    {"dh-group15-sha512", "Diffie-Hellman group 15 (3072-bit)"},
    {"dh-group14-sha1", "Diffie-Hellman group 14 (2048-bit)"},
    {"rsa", "RSA-based key exchange"},
    {sshWarningMarker, warnLabel},
    {"dh-group1-sha1", "Diffie-Hellman group 1 (1024-bit)"},
}};
} // namespace ssh_order_detail

inline constexpr SSHAlgorithmOrder SSHCipherOrder{
    ssh_order_detail::ciphers, "Include each SSH cipher family and the warning marker exactly once."};
inline constexpr SSHAlgorithmOrder SSHHostKeyOrder{
    ssh_order_detail::hostKeys, "Include each SSH host-key group and the warning marker exactly once."};
inline constexpr SSHAlgorithmOrder SSHKexOrder{
    ssh_order_detail::keyExchanges,
    "Include each SSH key-exchange group and the warning marker exactly once."};

} // namespace kit
