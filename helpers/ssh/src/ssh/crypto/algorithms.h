/*
 * The cipher and MAC tables: one row per SSH algorithm name with its sizes, flags, event-log label
 * and libcrypto name. The packet protections (protection.h) are built from these rows; the
 * negotiation (transport/kexinit.cpp) looks names up here.
 */
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace ssh {

enum class CipherKind : uint8_t { classic, gcm, chachaPoly };

struct CipherAlg {
    std::string_view name; // as negotiated
    std::string_view label; // as the event log names it
    const char *evpName; // libcrypto's name
    CipherKind kind;
    uint32_t blockSize; // padding granularity (8 for stream ciphers)
    uint32_t keyLen;
    uint32_t ivLen;
    uint32_t discard; // initial keystream bytes thrown away (RFC 4345)
    bool cbc; // a bad length or MAC waits for a full packet before failing
};

struct MacAlg {
    std::string_view name;
    std::string_view label;
    const char *digestName;
    uint32_t keyLen;
    uint32_t outLen; // truncated tag length (the -96 forms)
    bool etm; // MAC over the ciphertext, length sent in clear
    bool weak; // below the warning threshold (MACs have no configured order)
};

std::span<const CipherAlg> cipherTable();
std::span<const MacAlg> macTable();
// Null when the name is unknown or libcrypto cannot provide it in this build.
const CipherAlg *findCipher(std::string_view name);
const MacAlg *findMac(std::string_view name);

} // namespace ssh
