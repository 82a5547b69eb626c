/*
 * KeyGeneratorArguments: the key generator's command lines, one per kind of run the SSH Keys
 * window and the agent make. Paths come as the generator must get them (never beginning with
 * "-"); a passphrase or a public-key line travels on standard input, never on the command line.
 * These lines are the contract the generator parses.
 */
#pragma once

#include "kit/keys/key_choices.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

struct KeyGeneratorArguments {
    using Arguments = std::vector<std::string>;

    // The input that is read from standard input: a public-key line, or a passphrase.
    static constexpr std::string_view standardInput = "/dev/stdin";

    // The public key of a private-key file as one authorized_keys line.
    static Arguments publicLine(const std::string &source);
    // The SHA-256 fingerprint line of a private-key file, or of the public line on standard input.
    static Arguments fingerprint(const std::string &source);
    // A new key into `output` under the passphrase on standard input; `rsaBits` is read for RSA
    // only.
    static Arguments generate(KeyAlgorithm algorithm, int rsaBits, const std::optional<std::string> &comment,
                              QKFVersion version, const std::string &output);
    // The two passes of a conversion: the key of `source` decrypted with the passphrase on
    // standard input into `output` (with the new comment when given), then that copy written
    // into `output` in `format` under the passphrase on standard input.
    static Arguments decrypt(const std::string &source, const std::optional<std::string> &comment,
                             const std::string &output);
    static Arguments encrypt(const std::string &decrypted, PrivateKeyFormat format,
                             const std::string &output);
    // The public line on standard input in `format`.
    static Arguments exportPublic(PublicKeyFormat format);
};

} // namespace kit
