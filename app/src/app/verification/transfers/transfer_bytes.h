/*
 * The bytes of the transfer scenarios: the generated binary pattern their fixtures carry and the
 * SHA-256 digest that some checks compare in place of the bytes (kit's, through libcrypto).
 */
#pragma once

#include "kit/trust/key_fingerprint.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace app::verification {

// `size` bytes, byte i being i mod `period`: with 251 the values 0 to 250 repeat and 251 to 255
// never occur, so a copy that is shifted, cut short or padded differs from it; another period
// makes a second file that differs from the first.
std::string bytePattern(std::size_t size, unsigned period = 251);

kit::Sha256Digest digestOf(std::string_view bytes);

} // namespace app::verification
