/*
 * quorlet's command line: the first argument is the input file when it does not begin with "-"
 * ("/dev/stdin" names standard input); everything after it is options from one table, and an
 * option that takes a value takes the next argument whatever it holds. Nothing else is ever read
 * as a path. The options then fix one action; a combination that names none, or two, is refused.
 */
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "ssh/keys/key_generation.h"
#include "ssh/keys/qkf_key_file.h"

namespace quorlet {

// A command line quorlet does not accept; exit status 2.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

enum class Action {
    generate, // -t: a new key into the -o file
    publicLine, // -L: the public line, never decrypting
    fingerprint, // -l: the fingerprint line, never decrypting
    exportPublic, // -O public-openssh or public
    convert, // -O private or private-openssh-new: the key into the -o file
};

enum class Format { none, qkf, openssh, publicOpenssh, rfc4716 };

// Where a passphrase comes from: absent (not named), one line of standard input, or empty.
enum class Passphrase { absent, standardInput, empty };

inline constexpr std::string_view standardInputPath = "/dev/stdin";

struct Request {
    Action action = Action::publicLine;
    std::optional<std::string> input;
    ssh::KeyKind kind = ssh::KeyKind::ed25519;
    int bits = 0; // 0: the kind's default
    std::optional<std::string> comment;
    std::optional<std::string> output;
    Format format = Format::none;
    Passphrase oldPassphrase = Passphrase::absent;
    Passphrase newPassphrase = Passphrase::absent;
    ssh::QkfVersion qkfVersion = ssh::QkfVersion::current;

    bool inputIsStandardInput() const { return input == standardInputPath; }
    // Whether the run reads standard input at all.
    bool readsStandardInput() const;
};

// Throws UsageError.
Request parseCommandLine(const std::vector<std::string> &arguments);

} // namespace quorlet
