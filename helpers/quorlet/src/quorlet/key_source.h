/*
 * The key a run starts from: the input file (a regular file of at most 1 MiB) or standard input,
 * read as a private-key file (QKF, openssh-key-v1, PEM, PKCS#8) or as public text (an
 * authorized_keys or certificate line, an RFC 4716 file). Its public half is read without ever
 * decrypting; the private key needs the passphrase.
 */
#pragma once

#include <stdexcept>
#include <string>

#include "quorlet/command_line.h"
#include "quorlet/standard_input.h"
#include "ssh/keys/private_key.h"
#include "ssh/keys/public_key_line.h"

namespace quorlet {

// A run that cannot be done (a source, passphrase, comment or destination refused); exit status 1.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The source's bytes. standardInput is the read input when the request names "/dev/stdin".
ssh::SecretBytes readSource(const Request &request, const StandardInput *standardInput);

// The public key and the comment the source shows without a passphrase.
ssh::PublicKeyText publicOfSource(ssh::ByteView source);

struct LoadedKey {
    ssh::PrivateKey key;
    std::string comment;
};

// passphrase null or empty for an unprotected key.
LoadedKey loadPrivate(ssh::ByteView source, const ssh::SecretBytes *passphrase);

} // namespace quorlet
