/*
 * Host-certificate parsing (the OpenSSH certificate format) and the trust check, in the order:
 * kind, the signature kinds an RSA authority permits, authority signature, trusted authority and
 * its host match, principals, validity, options.
 */
#include "ssh/hostkey/host_certificate.h"

#include <array>

#include "ssh/base/sanitise.h"

#include "ssh/base/bytes.h"

namespace ssh {
namespace {

constexpr uint32_t hostCert = 2;
constexpr size_t maxPrincipals = 256;

struct CertKind {
    std::string_view certType, keyType;
    int keyFields; // strings and mpints of the certified key, in blob order
};

constexpr std::array<CertKind, 6> certKinds{{
    {"ssh-ed25519-cert-v01@openssh.com", "ssh-ed25519", 1},
    {"ecdsa-sha2-nistp256-cert-v01@openssh.com", "ecdsa-sha2-nistp256", 2},
    {"ecdsa-sha2-nistp384-cert-v01@openssh.com", "ecdsa-sha2-nistp384", 2},
    {"ecdsa-sha2-nistp521-cert-v01@openssh.com", "ecdsa-sha2-nistp521", 2},
    {"ssh-rsa-cert-v01@openssh.com", "ssh-rsa", 2},
    {"ssh-dss-cert-v01@openssh.com", "ssh-dss", 4},
}};

bool readNames(ByteView packed, std::vector<std::string> &out, bool with_data)
{
    Reader r(packed);
    while (r.remaining() > 0) {
        std::string name;
        ByteView data;
        if (!r.name(name, 1024) || (with_data && !r.string(data)) || out.size() >= maxPrincipals)
            return false;
        out.push_back(std::move(name));
    }
    return r.done();
}

} // namespace

std::optional<HostCertificate> HostCertificate::parse(ByteView blob)
{
    Reader r(blob);
    HostCertificate c;
    ByteView nonce, principals, critical, extensions, reserved, ca, sig;
    if (!r.name(c.type) || !r.string(nonce))
        return std::nullopt;
    const CertKind *kind = nullptr;
    for (const auto &k : certKinds)
        if (k.certType == c.type)
            kind = &k;
    if (!kind)
        return std::nullopt;
    Writer key(c.keyBlob);
    key.string(kind->keyType);
    size_t fields_at = r.position();
    for (int i = 0; i < kind->keyFields; i++) {
        ByteView field;
        if (!r.string(field))
            return std::nullopt;
    }
    key.raw(r.spanFrom(fields_at));
    if (!r.u64(c.serial) || !r.u32(c.certType) || !r.name(c.keyId, 1024) || !r.string(principals) ||
        !r.u64(c.validAfter) || !r.u64(c.validBefore) || !r.string(critical) || !r.string(extensions) ||
        !r.string(reserved) || !r.string(ca))
        return std::nullopt;
    size_t signed_len = r.position();
    if (!r.string(sig) || !r.done())
        return std::nullopt;
    if (!readNames(principals, c.principals, false) || !readNames(critical, c.criticalOptions, true))
        return std::nullopt;
    std::vector<std::string> ext;
    if (!readNames(extensions, ext, true))
        return std::nullopt;
    c.caBlob.assign(ca.begin(), ca.end());
    c.signature.assign(sig.begin(), sig.end());
    c.signedPart.assign(blob.begin(), blob.begin() + static_cast<std::ptrdiff_t>(signed_len));
    if (!PublicKey::parse(c.keyBlob))
        return std::nullopt;
    return c;
}

namespace {

bool rsaPermitted(const TrustedAuthority &a, std::string_view sig_name)
{
    if (sig_name == "ssh-rsa")
        return a.rsaSha1;
    if (sig_name == "rsa-sha2-256")
        return a.rsaSha256;
    if (sig_name == "rsa-sha2-512")
        return a.rsaSha512;
    return false;
}

} // namespace

std::string checkHostCertificate(const HostCertificate &cert,
                                 const std::vector<TrustedAuthority> &authorities, std::string_view host,
                                 uint16_t port, uint64_t now)
{
    if (cert.certType != hostCert)
        return "certificate is not a host certificate";
    auto ca = PublicKey::parse(cert.caBlob);
    // Authorities are RSA, Ed25519 or ECDSA keys only.
    if (!ca || ca->family() == KeyFamily::dsa || ca->family() == KeyFamily::ed448)
        return "certificate authority key is not acceptable";
    const TrustedAuthority *trusted = nullptr;
    for (const auto &a : authorities)
        if (a.keyBlob == cert.caBlob)
            trusted = &a;
    std::string_view sig_name;
    Reader(cert.signature).text(sig_name, 64);
    if (trusted && ca->family() == KeyFamily::rsa && !rsaPermitted(*trusted, sig_name))
        return "certificate signature type " + sanitisePeerText(sig_name, 64) +
               " is not permitted for this authority";
    // SHA-1 signatures only where the authority's record permits them (checked above).
    const bool verified = trusted && sig_name == "ssh-rsa"
                              ? ca->verify(*findHostKeyAlg("ssh-rsa"), cert.signature, cert.signedPart)
                              : ca->verifyAny(cert.signature, cert.signedPart);
    if (!verified)
        return "certificate signature does not verify";
    if (!trusted)
        return "certificate was not signed by a trusted authority";
    if (!trusted->admits || !trusted->admits(host, port))
        return "certificate authority is not trusted for this host";
    if (!cert.principals.empty()) {
        bool named = false;
        for (const auto &p : cert.principals)
            named = named || p == host;
        if (!named)
            return "certificate is not valid for host name " + std::string(host);
    }
    if (now < cert.validAfter)
        return "certificate is not yet valid";
    if (now >= cert.validBefore)
        return "certificate has expired";
    if (!cert.criticalOptions.empty())
        return "certificate has an unrecognised critical option";
    return {};
}

} // namespace ssh
