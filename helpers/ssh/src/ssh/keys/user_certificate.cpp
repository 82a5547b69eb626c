/*
 * User certificates (see user_certificate.h): the line is trimmed, split into type, base64 and an
 * ignored comment, and the blob's own type must be the line's.
 */
#include "ssh/keys/user_certificate.h"

#include "bytes/base64.h"
#include "ssh/crypto/openssl.h"
#include "ssh/hostkey/host_certificate.h"

namespace ssh {
namespace {

constexpr uint32_t userCert = 1;
constexpr std::string_view certSuffix = "-cert-v01@openssh.com";

std::string_view trim(std::string_view s)
{
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && space(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && space(s.back()))
        s.remove_suffix(1);
    return s;
}

} // namespace

bool isCertificateType(std::string_view type)
{
    return type.size() > certSuffix.size() && type.substr(type.size() - certSuffix.size()) == certSuffix;
}

std::optional<UserCertificate> UserCertificate::fromBlob(ByteView blob)
{
    auto cert = HostCertificate::parse(blob);
    if (!cert || cert->certType != userCert)
        return std::nullopt;
    UserCertificate out;
    out.type = cert->type;
    out.blob.assign(blob.begin(), blob.end());
    out.keyBlob = cert->keyBlob;
    out.validAfter = cert->validAfter;
    out.validBefore = cert->validBefore;
    return out;
}

std::optional<UserCertificate> UserCertificate::fromLine(std::string_view text)
{
    std::string_view line = trim(text);
    if (line.find_first_of(std::string_view("\n\r\0", 3)) != std::string_view::npos)
        return std::nullopt;
    size_t gap = line.find_first_of(" \t");
    if (gap == std::string_view::npos)
        return std::nullopt;
    std::string_view type = line.substr(0, gap);
    std::string_view rest = trim(line.substr(gap));
    std::string_view b64 = rest.substr(0, rest.find_first_of(" \t"));
    auto blob = common::base64DecodeSecret(b64);
    if (!blob || !isCertificateType(type))
        return std::nullopt;
    auto cert = fromBlob(blob->view());
    if (!cert || cert->type != type)
        return std::nullopt;
    return cert;
}

} // namespace ssh
