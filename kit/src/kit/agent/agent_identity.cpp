/*
 * AgentIdentity (agent_identity.h): the certificate parse at construction and the shown texts,
 * cut by grapheme clusters (unicode_text.h) and fingerprinted with key_fingerprint.h.
 */
#include "kit/agent/agent_identity.h"

#include "bytes/base64.h"
#include "kit/trust/key_fingerprint.h"
#include "kit/base/profile_error.h"
#include "kit/text/unicode_text.h"

#include <string_view>

namespace kit {

namespace {

constexpr std::string_view certificateSuffix = "-cert-v01@openssh.com";
constexpr std::size_t nameKeyIDCharacters = 80;
constexpr std::size_t detailsKeyIDCharacters = 256;

} // namespace

AgentIdentity::AgentIdentity(std::vector<std::uint8_t> blob, std::string algorithm, std::string comment)
    : blob_(std::move(blob)), algorithm_(std::move(algorithm)), comment_(std::move(comment))
{
    if (!isCertificate())
        return;
    try {
        certificate_.emplace(algorithm_ + " " + common::base64Encode(blob_));
    } catch (const ProfileError &) {
        // Listed all the same, as a certificate type that could not be read.
    }
}

std::string AgentIdentity::id() const { return common::base64Encode(blob_); }

bool AgentIdentity::isCertificate() const { return algorithm_.ends_with(certificateSuffix); }

std::string AgentIdentity::displayAlgorithm() const
{
    if (!isCertificate())
        return algorithm_;
    return algorithm_.substr(0, algorithm_.size() - certificateSuffix.size()) + " certificate";
}

std::string AgentIdentity::displayName() const
{
    if (!certificate_)
        return displayAlgorithm() + " " + comment_;
    return displayAlgorithm() + " · " +
           std::string(text::graphemePrefix(certificate_->keyID(), nameKeyIDCharacters)) + " · serial " +
           std::to_string(certificate_->serial());
}

std::string AgentIdentity::fingerprint() const
{
    return sha256Fingerprint(certificate_ ? certificate_->publicKeyBlob() : blob_);
}

std::string AgentIdentity::details() const
{
    std::string text = algorithm_ + " " + comment_ + "\nKey fingerprint: " + fingerprint();
    if (certificate_) {
        text += "\nCertificate ID: " +
                std::string(text::graphemePrefix(certificate_->keyID(), detailsKeyIDCharacters));
        text += "\nSerial: " + std::to_string(certificate_->serial());
        text += "\nCertificate blob hash: " + sha256Fingerprint(blob_);
    }
    return text;
}

std::string AgentIdentity::authorizedKey() const
{
    std::string line = algorithm_ + " " + common::base64Encode(blob_);
    if (!comment_.empty())
        line += " " + comment_;
    return line;
}

} // namespace kit
