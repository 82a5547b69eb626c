/*
 * Public-key lines and fingerprint lines (see public_key_line.h). The blob is checked before
 * anything is taken from it: its first string is read with the checked wire reader.
 */
#include "ssh/keys/public_key_line.h"

#include "bytes/base64.h"
#include "ssh/base/bytes.h"
#include "ssh/crypto/openssl.h"
#include "ssh/hostkey/host_certificate.h"
#include "ssh/hostkey/public_key.h"
#include "ssh/keys/key_comment.h"
#include "ssh/keys/user_certificate.h"

namespace ssh {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// A plain key type that PublicKey::parse reads.
bool isPlainTypeWeKnow(std::string_view type)
{
    for (const HostKeyAlg &alg : hostKeyTable())
        if (!alg.certificate && alg.keyType == type)
            return true;
    return false;
}

// The plain key whose size and digest a fingerprint line shows.
std::optional<PublicKey> sizedKey(const PublicKeyText &key)
{
    if (!isCertificateType(key.type))
        return PublicKey::parse(key.blob);
    auto cert = HostCertificate::parse(key.blob);
    return cert ? PublicKey::parse(cert->keyBlob) : std::nullopt;
}

} // namespace

std::optional<PublicKeyText> publicKeyText(ByteView blob, std::string comment)
{
    Reader r(blob);
    std::string type;
    if (!r.name(type))
        return std::nullopt;
    if (isPlainTypeWeKnow(type) && !PublicKey::parse(blob))
        return std::nullopt;
    return PublicKeyText{std::move(type), Bytes(blob.begin(), blob.end()), std::move(comment)};
}

std::optional<PublicKeyText> parsePublicLine(std::string_view text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.remove_suffix(1);
    if (text.find_first_of(std::string_view("\n\r\0", 3)) != std::string_view::npos)
        return std::nullopt;
    size_t at = 0;
    auto skip_blanks = [&] {
        while (at < text.size() && isBlank(text[at]))
            at++;
    };
    auto word = [&] {
        size_t start = at;
        while (at < text.size() && !isBlank(text[at]))
            at++;
        return text.substr(start, at - start);
    };
    skip_blanks();
    std::string_view type = word();
    skip_blanks();
    std::string_view b64 = word();
    std::string_view comment = at < text.size() ? text.substr(at + 1) : std::string_view();
    auto blob = type.empty() ? std::nullopt : common::base64DecodeSecret(b64);
    if (!blob)
        return std::nullopt;
    auto key = publicKeyText(blob->view(), std::string(comment));
    if (!key || key->type != type)
        return std::nullopt;
    return key;
}

std::optional<std::string> publicLine(const PublicKeyText &key)
{
    if (!isOneLineComment(key.comment))
        return std::nullopt;
    std::string line = key.type + " " + common::base64Encode(key.blob);
    if (!key.comment.empty())
        line += " " + key.comment;
    return line;
}

std::optional<std::string> fingerprintLine(const PublicKeyText &key)
{
    auto sized = sizedKey(key);
    if (!sized || !isOneLineComment(key.comment))
        return std::nullopt;
    std::string line =
        key.type + " " + std::to_string(sized->bits()) + " " + sha256Fingerprint(sized->blob());
    if (!key.comment.empty())
        line += " " + key.comment;
    return line;
}

} // namespace ssh
