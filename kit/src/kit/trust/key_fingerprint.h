/*
 * The SHA-256 fingerprint that review sheets show for a public-key blob: "SHA256:" and the
 * unpadded standard Base64 of the digest (libcrypto and base64.h). Used by the imported host
 * keys and host certification authorities; the digest alone serves the verification runs that
 * compare files by it.
 */
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace kit {

using Sha256Digest = std::array<std::uint8_t, 32>;

Sha256Digest sha256Digest(std::span<const std::uint8_t> bytes);

std::string sha256Fingerprint(std::span<const std::uint8_t> blob);

} // namespace kit
