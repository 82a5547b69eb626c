/*
 * The key generator's command lines both ways: each line kit writes
 * (kit/keys/key_generator_arguments.h) read back by quorlet's own parser, compared with what the
 * line was written for field by field, over every key choice, file version and format.
 */
#include "kit/keys/key_generator_arguments.h"
#include "quorlet/command_line.h"

#include <gtest/gtest.h>

namespace {

using kit::KeyAlgorithm;
using kit::KeyGeneratorArguments;
using kit::PrivateKeyFormat;
using kit::PublicKeyFormat;
using kit::QKFVersion;
using quorlet::Action;
using quorlet::Format;
using quorlet::Passphrase;
using quorlet::Request;

// The fields of a request in one printable line, so a mismatch names the field.
std::string shown(const Request &r)
{
    auto text = [](const std::optional<std::string> &s) {
        return s ? "\"" + *s + "\"" : std::string("none");
    };
    return "action " + std::to_string(static_cast<int>(r.action)) + ", input " + text(r.input) + ", kind " +
           std::to_string(static_cast<int>(r.kind)) + ", bits " + std::to_string(r.bits) + ", comment " +
           text(r.comment) + ", output " + text(r.output) + ", format " +
           std::to_string(static_cast<int>(r.format)) + ", old passphrase " +
           std::to_string(static_cast<int>(r.oldPassphrase)) + ", new passphrase " +
           std::to_string(static_cast<int>(r.newPassphrase)) + ", file version " +
           std::to_string(static_cast<int>(r.qkfVersion));
}

Request request(Action action, std::optional<std::string> input = std::nullopt)
{
    Request r;
    r.action = action;
    r.input = std::move(input);
    return r;
}

void expectRead(const std::vector<std::string> &arguments, const Request &expected)
{
    SCOPED_TRACE(::testing::PrintToString(arguments));
    EXPECT_EQ(shown(quorlet::parseCommandLine(arguments)), shown(expected));
}

const std::optional<std::string> comments[] = {std::nullopt, "ana@laptop", "-C looks like a switch", ""};

TEST(QuorletCommandLineRoundTrip, ReadingLinesReadBackAsWritten)
{
    expectRead(KeyGeneratorArguments::publicLine("/keys/id.qkf"),
               request(Action::publicLine, "/keys/id.qkf"));
    expectRead(KeyGeneratorArguments::fingerprint("/keys/id.qkf"),
               request(Action::fingerprint, "/keys/id.qkf"));
    expectRead(KeyGeneratorArguments::fingerprint(std::string(KeyGeneratorArguments::standardInput)),
               request(Action::fingerprint, "/dev/stdin"));
}

TEST(QuorletCommandLineRoundTrip, NewKeysReadBackAsWritten)
{
    struct Choice {
        KeyAlgorithm algorithm;
        int rsaBits;
        // As quorlet reads them.
        ssh::KeyKind kind;
        int bits;
    };
    const Choice choices[] = {
        {KeyAlgorithm::ed25519, 4096, ssh::KeyKind::ed25519, 0},
        {KeyAlgorithm::rsa, 2048, ssh::KeyKind::rsa, 2048},
        {KeyAlgorithm::rsa, 8192, ssh::KeyKind::rsa, 8192},
        {KeyAlgorithm::ecdsa, 0, ssh::KeyKind::ecdsa, 256},
        {KeyAlgorithm::ecdsa384, 0, ssh::KeyKind::ecdsa, 384},
        {KeyAlgorithm::ecdsa521, 0, ssh::KeyKind::ecdsa, 521},
    };
    const std::pair<QKFVersion, ssh::QkfVersion> versions[] = {
        {QKFVersion::current, ssh::QkfVersion::current}, {QKFVersion::legacy, ssh::QkfVersion::legacy}};
    for (const Choice &c : choices)
        for (const auto &[version, read] : versions)
            for (const auto &comment : comments) {
                Request r = request(Action::generate);
                r.kind = c.kind;
                r.bits = c.bits;
                r.comment = comment;
                r.output = "/w/new.qkf";
                r.format = Format::qkf;
                r.newPassphrase = Passphrase::standardInput;
                r.qkfVersion = read;
                expectRead(
                    KeyGeneratorArguments::generate(c.algorithm, c.rsaBits, comment, version, "/w/new.qkf"),
                    r);
            }
}

TEST(QuorletCommandLineRoundTrip, ConversionPassesReadBackAsWritten)
{
    for (const auto &comment : comments) {
        Request r = request(Action::convert, "/keys/id.qkf");
        r.comment = comment;
        r.output = "/w/decrypted.qkf";
        r.format = Format::qkf;
        r.oldPassphrase = Passphrase::standardInput;
        r.newPassphrase = Passphrase::empty;
        expectRead(KeyGeneratorArguments::decrypt("/keys/id.qkf", comment, "/w/decrypted.qkf"), r);
    }
    struct Output {
        PrivateKeyFormat format;
        Format read;
        ssh::QkfVersion version;
    };
    const Output outputs[] = {
        {PrivateKeyFormat::qkf, Format::qkf, ssh::QkfVersion::current},
        {PrivateKeyFormat::qkfV2, Format::qkf, ssh::QkfVersion::legacy},
        {PrivateKeyFormat::openssh, Format::openssh, ssh::QkfVersion::current},
    };
    for (const Output &o : outputs) {
        Request r = request(Action::convert, "/w/decrypted.qkf");
        r.output = "/w/converted.key";
        r.format = o.read;
        r.oldPassphrase = Passphrase::empty;
        r.newPassphrase = Passphrase::standardInput;
        r.qkfVersion = o.version;
        expectRead(KeyGeneratorArguments::encrypt("/w/decrypted.qkf", o.format, "/w/converted.key"), r);
    }
}

TEST(QuorletCommandLineRoundTrip, PublicExportsReadBackAsWritten)
{
    const std::pair<PublicKeyFormat, Format> formats[] = {
        {PublicKeyFormat::authorizedKeys, Format::publicOpenssh},
        {PublicKeyFormat::rfc4716, Format::rfc4716}};
    for (const auto &[format, read] : formats) {
        Request r = request(Action::exportPublic, "/dev/stdin");
        r.format = read;
        expectRead(KeyGeneratorArguments::exportPublic(format), r);
    }
}

} // namespace
