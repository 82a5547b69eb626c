/*
 * The key-exchange table: one row per method name with its message flow, hash, group or curve,
 * and the text the event log describes it with. The driver (kex_driver.cpp) runs a row.
 */
#pragma once

#include <span>
#include <string_view>

namespace ssh {

enum class KexFlow : uint8_t { Agreement, GroupExchange, Rsa };
// Fixed finite-field groups (RFC 2409, RFC 3526) and curves.
enum class KexGroup : uint8_t {
    None,
    Modp1,
    Modp14,
    Modp15,
    Modp16,
    Modp17,
    Modp18,
    P256,
    P384,
    P521,
    X25519
};

struct KexMethod {
    std::string_view name;
    KexFlow flow;
    KexGroup group;
    const char *hash; // libcrypto digest name
    std::string_view hash_label;
    std::string_view description; // "Diffie-Hellman key exchange with standard group 14 (2048-bit)"
    int rsa_min_bits; // transient RSA key size for the RSA flow
};

std::span<const KexMethod> kexTable();
const KexMethod *findKex(std::string_view name);

} // namespace ssh
