/*
 * Identities (see identity.h): a key file is inspected without its passphrase (the public key
 * comes from the file or from the ".pub" beside it); a certificate file must certify that key.
 */
#include "ssh/auth/identity.h"

#include <algorithm>

#include "bytes/base64.h"
#include "ssh/base/bytes.h"
#include "ssh/crypto/openssl.h"
#include "ssh/hostkey/public_key.h"

namespace ssh {
namespace {

constexpr std::string_view certSuffix = "-cert-v01@openssh.com";

// The blob of a one-line public key ("<type> <base64> [comment]"); empty when there is none.
Bytes publicLineBlob(const std::string &path)
{
    SecretBytes text;
    if (readKeyFile(path, text) != KeyFileStatus::ok)
        return {};
    std::string_view line = asText(text.view());
    size_t a = line.find(' ');
    if (a == std::string_view::npos)
        return {};
    size_t b = line.find_first_of(" \t\r\n", a + 1);
    auto blob = common::base64DecodeSecret(line.substr(a + 1, b == std::string_view::npos ? b : b - a - 1));
    if (!blob || !PublicKey::parse(blob->view()))
        return {};
    return Bytes(blob->view().begin(), blob->view().end());
}

std::string blobType(ByteView blob)
{
    Reader r(blob);
    std::string type;
    return r.name(type) ? type : std::string();
}

bool contains(const std::vector<std::string> &list, std::string_view name)
{
    return std::find(list.begin(), list.end(), name) != list.end();
}

} // namespace

std::vector<Identity> keyFileIdentities(const KeyFileRef &ref, const LogSink &log)
{
    Identity plain;
    plain.source = Identity::Source::keyFile;
    plain.path = ref.path;
    plain.label = "key file " + ref.path;
    SecretBytes text;
    KeyFileInfo info;
    KeyFileStatus s = readKeyFile(ref.path, text);
    if (s == KeyFileStatus::ok)
        s = inspectKeyFile(text.view(), info);
    if (s != KeyFileStatus::ok) {
        log("Unable to use " + plain.label + ": " + std::string(keyFileStatusText(s)));
        return {};
    }
    plain.encrypted = info.encrypted;
    plain.keyBlob = info.publicBlob.empty() ? publicLineBlob(ref.path + ".pub") : info.publicBlob;

    std::vector<Identity> out;
    if (!ref.certificatePath.empty()) {
        SecretBytes line;
        std::optional<UserCertificate> cert;
        if (readKeyFile(ref.certificatePath, line) == KeyFileStatus::ok)
            cert = UserCertificate::fromLine(asText(line.view()));
        if (!cert) {
            log("Unable to use certificate file " + ref.certificatePath +
                ": not an OpenSSH user certificate");
        } else if (!plain.keyBlob.empty() && cert->keyBlob != plain.keyBlob) {
            log("Certificate file " + ref.certificatePath + " does not certify " + plain.label);
        } else {
            Identity with_cert = plain;
            with_cert.label = "certificate " + ref.certificatePath + " with " + plain.label;
            with_cert.keyBlob = cert->keyBlob;
            with_cert.certificate = std::move(cert);
            out.push_back(std::move(with_cert));
        }
    }
    out.push_back(std::move(plain));
    return out;
}

std::vector<Identity> agentIdentities(AgentClient &agent, const std::vector<Bytes> &chosen_blobs,
                                      bool only_chosen, const LogSink &log)
{
    auto listed = agent.list();
    if (!listed) {
        log("Agent: " + agent.problem() + "; going on without the agent");
        return {};
    }
    std::vector<Identity> out;
    for (auto &a : *listed) {
        Identity id;
        id.source = Identity::Source::agent;
        id.label = "agent key \"" + a.comment + "\"";
        if (isCertificateType(blobType(a.blob))) {
            id.certificate = UserCertificate::fromBlob(a.blob);
            if (!id.certificate)
                continue;
            id.keyBlob = id.certificate->keyBlob;
            id.label = "agent certificate \"" + a.comment + "\"";
        } else {
            if (!PublicKey::parse(a.blob))
                continue;
            id.keyBlob = std::move(a.blob);
        }
        bool chosen = std::find(chosen_blobs.begin(), chosen_blobs.end(), id.keyBlob) != chosen_blobs.end();
        if (only_chosen && !chosen)
            continue;
        out.push_back(std::move(id));
    }
    log("Agent offers " + std::to_string(out.size()) + " key(s)");
    return out;
}

std::optional<SignatureChoice> chooseSignature(const Identity &id,
                                               const std::vector<std::string> &server_sig_algs)
{
    auto key = PublicKey::parse(id.keyBlob);
    if (!key || key->family() == KeyFamily::ed448)
        return std::nullopt;
    SignatureChoice c;
    c.sign = key->type();
    if (key->family() == KeyFamily::rsa) {
        // Without the server's list only the SHA-1 form is known to be accepted.
        c.sign = contains(server_sig_algs, "rsa-sha2-512")   ? "rsa-sha2-512"
                 : contains(server_sig_algs, "rsa-sha2-256") ? "rsa-sha2-256"
                                                             : "ssh-rsa";
    }
    c.announce = !id.certificate                   ? c.sign
                 : key->family() == KeyFamily::rsa ? c.sign + std::string(certSuffix)
                                                   : id.certificate->type;
    return c;
}

} // namespace ssh
