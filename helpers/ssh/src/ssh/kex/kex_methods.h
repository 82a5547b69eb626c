/*
 * The key-exchange table: one row per method name with its message flow, hash, group or curve,
 * and the text the event log describes it with. The driver (kex_driver.cpp) runs a row.
 */
#pragma once

#include <span>
#include <string_view>

namespace ssh {

enum class KexFlow : uint8_t { agreement, groupExchange, rsa };
// Fixed finite-field groups (RFC 2409, RFC 3526) and curves.
enum class KexGroup : uint8_t {
    none,
    modp1,
    modp14,
    modp15,
    modp16,
    modp17,
    modp18,
    p256,
    p384,
    p521,
    x25519
};

struct KexMethod {
    std::string_view name;
    KexFlow flow;
    KexGroup group;
    const char *hash; // libcrypto digest name
    std::string_view hashLabel;
    std::string_view description; // "Diffie-Hellman key exchange with standard group 14 (2048-bit)"
    int rsaMinBits; // transient RSA key size for the RSA flow
};

std::span<const KexMethod> kexTable();
const KexMethod *findKex(std::string_view name);

} // namespace ssh
