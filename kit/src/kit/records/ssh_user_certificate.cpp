/*
 * SSHUserCertificate (ssh_user_certificate.h): the public-line reader shared by the certificate
 * and the plain key, and the certificate's SSH wire values read through checked_wire_reader.h,
 * whose every shortfall or overlong length is the general sentence.
 */
#include "kit/records/ssh_user_certificate.h"

#include "bytes/base64.h"
#include "bytes/wire_writer.h"
#include "kit/base/checked_wire_reader.h"
#include "kit/text/display_text.h"
#include "kit/base/profile_error.h"
#include "kit/text/unicode_text.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <optional>
#include <span>

namespace kit {

namespace {

using common::asText;
using common::Bytes;
using common::ByteView;

const char *const generalSentence = "Choose a valid OpenSSH user-certificate public file, at most 1 "
                                    "MiB. The certificate must match the selected QKF key.";

[[noreturn]] void refuse(const char *sentence = generalSentence) { throw ProfileError(sentence); }

constexpr std::string_view certificateSuffix = "-cert-v01@openssh.com";
constexpr std::uint32_t userCertificate = 1;
constexpr std::size_t maximumEntries = 256;

struct PublicLine {
    std::string type;
    Bytes blob;
};

bool isSeparator(char c) { return c == ' ' || c == '\t'; }

// Type text, decoded Base64 and an ignored comment, on exactly one line.
PublicLine readPublicLine(std::string_view data)
{
    if (data.empty() || data.size() > SSHUserCertificate::maximumBytes || !text::isWellFormedUtf8(data))
        refuse();
    std::string_view line = text::trimWhitespaceAndNewlines(data);
    if (line.find_first_of(std::string_view("\n\r\0", 3)) != std::string_view::npos)
        refuse();
    std::array<std::string_view, 2> words;
    for (std::string_view &word : words) {
        auto start = std::find_if_not(line.begin(), line.end(), isSeparator);
        auto end = std::find_if(start, line.end(), isSeparator);
        word = std::string_view(start, end);
        line = std::string_view(end, line.end());
    }
    if (words[1].empty())
        refuse();
    std::optional<Bytes> blob = common::base64Decode(words[1]);
    if (!blob || blob->empty())
        refuse();
    return {std::string(words[0]), std::move(*blob)};
}

struct CurveKey {
    std::string_view keyType;
    std::string_view curve;
    std::size_t pointBytes;
};

constexpr std::array curveKeys{
    CurveKey{"ecdsa-sha2-nistp256", "nistp256", 65},
    CurveKey{"ecdsa-sha2-nistp384", "nistp384", 97},
    CurveKey{"ecdsa-sha2-nistp521", "nistp521", 133},
};

// The certified key's fields after the key type, appended to `blob` in its SSH blob form.
void readPublicKey(CheckedWireReader &reader, std::string_view keyType, Bytes &blob)
{
    if (keyType == "ssh-ed25519") {
        ByteView key = reader.string(32);
        if (key.size() != 32)
            refuse();
        common::Writer(blob).string(key);
        return;
    }
    if (keyType == "ssh-rsa") {
        for (int part = 0; part < 2; ++part) { // exponent, then modulus
            ByteView value = reader.string(16384);
            if (value.empty() || value[0] >= 0x80)
                refuse();
            common::Writer(blob).string(value);
        }
        return;
    }
    for (const CurveKey &curve : curveKeys) {
        if (curve.keyType != keyType)
            continue;
        ByteView name = reader.string(32);
        ByteView point = reader.string(133);
        if (asText(name) != curve.curve || point.size() != curve.pointBytes || point[0] != 0x04)
            refuse();
        common::Writer writer(blob);
        writer.string(name);
        writer.string(point);
        return;
    }
    refuse("Choose an Ed25519, RSA or NIST P-256/P-384/P-521 OpenSSH user certificate.");
}

// A string holding at most 256 entries, each made of counted fields of at most these sizes.
void skipEntries(CheckedWireReader &reader, std::initializer_list<std::size_t> fieldMaxima)
{
    CheckedWireReader entries = reader.inner(reader.string(65536));
    for (std::size_t count = 0; !entries.atEnd(); ++count) {
        if (count == maximumEntries)
            refuse();
        for (std::size_t maximum : fieldMaxima)
            entries.string(maximum);
    }
}

std::string cleanKeyID(ByteView bytes)
{
    std::string cleaned = safeSSHDisplayText(text::utf8(text::scalars(asText(bytes))));
    std::replace(cleaned.begin(), cleaned.end(), '\n', ' ');
    std::replace(cleaned.begin(), cleaned.end(), '\t', ' ');
    return cleaned;
}

void readSignature(CheckedWireReader &reader)
{
    if (reader.string(16384).empty())
        refuse(); // the signing key
    CheckedWireReader signature = reader.inner(reader.string(16384));
    if (signature.string(128).empty() || signature.string(16384).empty() || !signature.atEnd())
        refuse();
}

} // namespace

SSHUserCertificate::SSHUserCertificate(std::string_view data)
{
    PublicLine line = readPublicLine(data);
    CheckedWireReader reader(line.blob, generalSentence);
    const std::string_view type = line.type;
    if (asText(reader.string(128)) != type || type.size() <= certificateSuffix.size() ||
        !type.ends_with(certificateSuffix))
        refuse();
    reader.string(65536); // nonce
    const std::string_view keyType = type.substr(0, type.size() - certificateSuffix.size());
    common::Writer(publicKeyBlob_).string(keyType);
    readPublicKey(reader, keyType, publicKeyBlob_);
    serial_ = reader.word64();
    if (reader.word32() != userCertificate)
        refuse("Choose a user certificate. Host certificates cannot authenticate users.");
    keyID_ = cleanKeyID(reader.string(16384));
    skipEntries(reader, {16384}); // principals
    validAfter_ = reader.word64();
    validBefore_ = reader.word64();
    if (validAfter_ >= validBefore_)
        refuse();
    skipEntries(reader, {16384, 65536}); // critical options: name, data
    skipEntries(reader, {16384, 65536}); // extensions
    reader.string(65536); // reserved
    readSignature(reader);
    if (!reader.atEnd())
        refuse();
    blob_ = std::move(line.blob);
    algorithm_ = std::move(line.type);
}

void SSHUserCertificate::validatePair(std::string_view publicKey, std::uint64_t now) const
{
    if (readPublicLine(publicKey).blob != publicKeyBlob_)
        refuse("The certificate does not match the selected private key. Choose the certificate "
               "issued for that key.");
    if (now < validAfter_ || now >= validBefore_)
        refuse("The user certificate is not currently valid on this computer. Check its validity "
               "dates and this computer's clock.");
}

std::string SSHUserCertificate::authorizedKey() const
{
    return algorithm_ + " " + common::base64Encode(blob_);
}

} // namespace kit
