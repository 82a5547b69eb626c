/*
 * bcrypt-pbkdf, the key derivation of passphrase-protected OpenSSH private-key files: SHA-512
 * from libcrypto and libcrypto's Blowfish block function under the salted, expensive key
 * schedule that this derivation defines. Used by openssh_key_file.cpp.
 */
#pragma once

#include <cstdint>

#include "ssh/base/bytes.h"

namespace ssh {

// Fills out (1 to 1024 bytes) from the passphrase and salt; false when the arguments are out of range.
bool bcryptPbkdf(ByteView passphrase, ByteView salt, uint32_t rounds, std::span<uint8_t> out);

} // namespace ssh
