/*
 * The key choices of the SSH Keys window and the agent as tabled enumerations: the key type to
 * generate, the file version of a generated key, the output format of a conversion and the format
 * of an exported public key. Each row holds the label (the raw value) and the key generator's
 * arguments for it, which KeyGeneratorArguments (key_generator_arguments.h) puts on its lines.
 */
#pragma once

#include "kit/base/tabled_enum.h"

#include <array>
#include <span>
#include <string_view>

namespace kit {

using GeneratorArguments = std::span<const std::string_view>;

enum class KeyAlgorithm { ed25519, rsa, ecdsa, ecdsa384, ecdsa521 };
enum class QKFVersion { current, legacy };
enum class PrivateKeyFormat { qkf, qkfV2, openssh };
enum class PublicKeyFormat { authorizedKeys, rfc4716 };

namespace key_arguments {
inline constexpr std::string_view ed25519[] = {"-t", "ed25519"};
inline constexpr std::string_view ecdsa256[] = {"-t", "ecdsa", "-b", "256"};
inline constexpr std::string_view ecdsa384[] = {"-t", "ecdsa", "-b", "384"};
inline constexpr std::string_view ecdsa521[] = {"-t", "ecdsa", "-b", "521"};
inline constexpr std::string_view version2[] = {"--qkf-param", "version=2"};
} // namespace key_arguments

// `arguments`: the fixed type arguments; RSA's depend on the size and are built by generate.
// `caseName` names a new key's file ("id_" + caseName + ".qkf").
struct KeyAlgorithmRow {
    KeyAlgorithm value;
    std::string_view raw;
    GeneratorArguments arguments;
    std::string_view caseName;
};

struct QKFVersionRow {
    QKFVersion value;
    std::string_view raw;
    GeneratorArguments arguments;
};

// `outputType` follows "-O" in the second pass; `trailing` ends that pass's command line.
struct PrivateKeyFormatRow {
    PrivateKeyFormat value;
    std::string_view raw;
    std::string_view outputType;
    GeneratorArguments trailing;
};

struct PublicKeyFormatRow {
    PublicKeyFormat value;
    std::string_view raw;
    std::string_view outputType;
};

template <>
struct EnumTable<KeyAlgorithm> {
    using A = KeyAlgorithm;
    static constexpr std::array<KeyAlgorithmRow, 5> rows{{
        {A::ed25519, "Ed25519", key_arguments::ed25519, "ed25519"},
        {A::rsa, "RSA", {}, "rsa"},
        {A::ecdsa, "ECDSA (NIST P-256)", key_arguments::ecdsa256, "ecdsa"},
        {A::ecdsa384, "ECDSA (NIST P-384)", key_arguments::ecdsa384, "ecdsa384"},
        {A::ecdsa521, "ECDSA (NIST P-521)", key_arguments::ecdsa521, "ecdsa521"},
    }};
};

template <>
struct EnumTable<QKFVersion> {
    static constexpr std::array<QKFVersionRow, 2> rows{{
        {QKFVersion::current, "QKF 3 (default)", {}},
        {QKFVersion::legacy, "QKF 2 (legacy)", key_arguments::version2},
    }};
};

template <>
struct EnumTable<PrivateKeyFormat> {
    using F = PrivateKeyFormat;
    static constexpr std::array<PrivateKeyFormatRow, 3> rows{{
        {F::qkf, "Morva QKF 3 (default)", "private", {}},
        {F::qkfV2, "Morva QKF 2 (legacy)", "private", key_arguments::version2},
        {F::openssh, "OpenSSH (modern)", "private-openssh-new", {}},
    }};
};

template <>
struct EnumTable<PublicKeyFormat> {
    static constexpr std::array<PublicKeyFormatRow, 2> rows{{
        {PublicKeyFormat::authorizedKeys, "OpenSSH", "public-openssh"},
        {PublicKeyFormat::rfc4716, "RFC 4716", "public"},
    }};
};

} // namespace kit
