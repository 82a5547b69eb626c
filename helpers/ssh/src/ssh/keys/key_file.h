/*
 * Private-key files: the OpenSSH format (openssh_key_file.cpp), QKF (qkf_key_file.cpp) and PEM
 * or PKCS#8 through libcrypto, told apart by their armour or header line. inspect() needs no
 * passphrase and never decrypts: it says whether one is needed and, where the file shows them,
 * the public key and the comment; load() decrypts and hands out the comment with the key. Used by
 * auth/identity.cpp and the key generator.
 */
#pragma once

#include <optional>
#include <string>

#include "ssh/base/bytes.h"
#include "ssh/keys/private_key.h"

namespace ssh {

enum class KeyFileStatus : uint8_t {
    ok,
    needPassphrase, // encrypted, and no passphrase was given
    wrongPassphrase, // the passphrase did not decrypt it
    malformed, // not a key file we can read, or damaged
    unsupported, // a well-formed file with a cipher, KDF or key type we do not handle
    overLimits, // the passphrase protection asks for more memory or time than we allow
    unreadable, // the file could not be read
};

struct KeyFileInfo {
    bool encrypted = false;
    Bytes publicBlob; // empty when the file does not show it without decryption
    // Absent when the file does not show it without decryption (a protected OpenSSH file; PEM
    // and PKCS#8, which hold none).
    std::optional<std::string> comment;
};

inline constexpr size_t maxKeyFileBytes = 1u << 20;

// The whole file, held as a secret (an unencrypted key file is one); Unreadable when it cannot be
// read or exceeds maxKeyFileBytes.
KeyFileStatus readKeyFile(const std::string &path, SecretBytes &out);

KeyFileStatus inspectKeyFile(ByteView text, KeyFileInfo &info);
// passphrase may be null for an unencrypted file. The comment, when asked for, is the file's (empty
// for PEM and PKCS#8).
KeyFileStatus loadKeyFile(ByteView text, const SecretBytes *passphrase, std::optional<PrivateKey> &out,
                          std::string *comment = nullptr);

std::string_view keyFileStatusText(KeyFileStatus s);

} // namespace ssh
