/*
 * Test support: a new Ed25519 key written as a QKF file (through the SSH library's writer) for
 * the login tests against sshd, with the authorized_keys line that lets it in.
 */
#pragma once

#include <string>

#include "ssh/keys/qkf_key_file.h"

namespace sshtest {

struct QkfKey {
    std::string path;
    std::string public_line; // "ssh-ed25519 <base64> <comment>"
};

// Written with mode 0600; protected when passphrase is not empty, with a light Argon2 cost.
QkfKey writeQkfKey(const std::string &path, ssh::QkfVersion version, const std::string &passphrase);

} // namespace sshtest
