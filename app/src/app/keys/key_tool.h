/*
 * KeyTool: every key operation, done by our key generator quorlet (found in the helper folder,
 * never on PATH). The runner starts one generator per call through ChildProcess with the secret
 * or public line on standard input, never on the command line; the operations run it on kit's
 * command lines (kit/keys/key_generator_arguments.h) and place private keys with one rename out
 * of a private work folder beside the destination. Synchronous and stateless; the SSH Keys
 * model, the agent and the certificate pairing check call it.
 */
#pragma once

#include "kit/keys/key_choices.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace app {

class KeyTool {
public:
    KeyTool() = delete;

    // Limits, in UTF-8 bytes, of a passphrase line and a public-key line (without the line feed
    // the runner adds), of the generator's output, of a key or certificate file and of a comment.
    static constexpr std::size_t secretLineLimit = 4096;
    static constexpr std::size_t publicLineLimit = 1'048'576;
    static constexpr std::size_t outputLimit = 2'097'152;
    static constexpr std::size_t sourceFileLimit = 1'048'576;
    static constexpr std::size_t commentLimit = 1024;
    static constexpr int rsaMinimumBits = 2048;
    static constexpr int rsaMaximumBits = 8192;
    static constexpr int rsaBitsStep = 256;
    // The private work folder beside a destination: this prefix and a fresh upper-case UUID.
    static constexpr std::string_view workFolderPrefix = ".tidewell-key-";

    static constexpr char passphraseSentence[] = "Use a single-line passphrase of at most 4096 UTF-8 bytes.";
    static constexpr char publicLineSentence[] =
        "Use a single-line SSH-2 public key of at most 1 MiB, without control characters.";
    static constexpr char publicFormatSentence[] = "Choose an SSH-2 public key in authorized_keys format.";
    static constexpr char generatorFailureSentence[] =
        "Quorlet could not complete the operation. Check the key file, passphrase and "
        "destination permissions.";
    static constexpr char sourceSentence[] = "Choose a regular key file smaller than 1 MiB.";
    static constexpr char commentSentence[] =
        "Use a key comment of at most 1024 UTF-8 bytes, without control characters.";
    static constexpr char rsaBitsSentence[] = "Use 2048\u20138192 RSA bits in steps of 256.";
    static constexpr char generatedRenameSentence[] =
        "The key was generated but could not replace the selected destination. The existing "
        "file is unchanged.";
    static constexpr char convertedRenameSentence[] =
        "The converted key could not replace the destination. The existing file is unchanged.";

    // One generator run with `input` (a passphrase or the empty text) as one line on standard
    // input; the whole standard output. Refused input (kit::ProfileError) starts nothing; a
    // program that cannot start or a failed write is the platform's std::system_error.
    static std::string run(const std::filesystem::path &executable, const std::vector<std::string> &arguments,
                           std::string_view input);

    // A key or certificate file: itself (a link is refused) regular and at most 1 MiB. A file
    // whose attributes cannot be read is the platform's error.
    static void validateSource(const std::filesystem::path &source);
    // Absent, or at most 1024 UTF-8 bytes without Cc or Cf characters (a tab is one).
    static void validateComment(const std::optional<std::string> &comment);

    // The public key of a private-key file as one authorized_keys line.
    static std::string publicKey(const std::filesystem::path &executable,
                                 const std::filesystem::path &source);
    // The generator's SHA-256 fingerprint line of a private-key file, or of a public-key line.
    static std::string fingerprint(const std::filesystem::path &executable,
                                   const std::filesystem::path &source);
    static std::string publicFingerprint(const std::filesystem::path &executable, std::string_view publicKey);

    // A new key at `destination` (an empty passphrase leaves it unprotected); the size is read
    // for RSA only. Returns its public key line.
    static std::string generate(const std::filesystem::path &executable, kit::KeyAlgorithm algorithm,
                                std::string_view passphrase, const std::filesystem::path &destination,
                                const std::optional<std::string> &comment, kit::QKFVersion version,
                                int rsaBits);
    // The key of `source` written to `destination` (which may be `source`) in `format` under the
    // new passphrase, with the new comment when one is given. Returns its public key line.
    static std::string convert(const std::filesystem::path &executable, const std::filesystem::path &source,
                               std::string_view oldPassphrase, std::string_view newPassphrase,
                               kit::PrivateKeyFormat format, const std::filesystem::path &destination,
                               const std::optional<std::string> &comment);

    // A public-key line written through the generator in `format`, or as it stands, with one line
    // feed, atomically and with the default mode of new files.
    static void exportPublicKey(const std::filesystem::path &executable, std::string_view publicKey,
                                kit::PublicKeyFormat format, const std::filesystem::path &destination);
    static void savePublicKey(std::string_view text, const std::filesystem::path &destination);

private:
    static std::string execute(const std::filesystem::path &executable,
                               const std::vector<std::string> &arguments,
                               std::span<const std::uint8_t> input);
    static std::string runPublic(const std::filesystem::path &executable,
                                 const std::vector<std::string> &arguments, std::string_view publicKey);
    static void checkSecretLine(std::string_view secret);
};

// The path as the generator gets it: a relative one resolved against the working directory, so
// that no path argument can begin with "-".
std::string generatorPath(const std::filesystem::path &path);

} // namespace app
