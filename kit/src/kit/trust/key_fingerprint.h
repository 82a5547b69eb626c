/*
 * The SHA-256 fingerprint that review sheets show for a public-key blob: "SHA256:" and the
 * unpadded standard Base64 of the digest (libcrypto and base64.h). Used by the imported host
 * keys and host certification authorities.
 */
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace kit {

std::string sha256Fingerprint(std::span<const std::uint8_t> blob);

} // namespace kit
