/*
 * SSHUserCertificate: an OpenSSH user certificate read from its one-line public form, checked
 * for shape, limits, a user (not host) certificate and a supported key type, and on request
 * matched against the plain key's public line and the current time. The signature is not
 * verified. Used before connections and agent loads that name a user certificate.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

class SSHUserCertificate {
public:
    static constexpr std::size_t maximumBytes = 1'048'576;

    // Parses the bytes of a certificate file; throws ProfileError.
    explicit SSHUserCertificate(std::string_view data);

    // `publicKey` is the plain key's one-line public form, `now` seconds since 1970 (UTC).
    // Throws ProfileError when the key is not the certified one or `now` is outside validity.
    void validatePair(std::string_view publicKey, std::uint64_t now) const;

    // algorithm, one space and the padded Base64 of the blob.
    std::string authorizedKey() const;

    const std::vector<std::uint8_t> &blob() const { return blob_; }
    const std::string &algorithm() const { return algorithm_; }
    // The certified key as an SSH public-key blob.
    const std::vector<std::uint8_t> &publicKeyBlob() const { return publicKeyBlob_; }
    std::uint64_t validAfter() const { return validAfter_; }
    std::uint64_t validBefore() const { return validBefore_; } // exclusive
    std::uint64_t serial() const { return serial_; }
    // The key identifier cleaned for display: no controls, LF and TAB as spaces.
    const std::string &keyID() const { return keyID_; }

    friend bool operator==(const SSHUserCertificate &, const SSHUserCertificate &) = default;

private:
    std::vector<std::uint8_t> blob_;
    std::string algorithm_;
    std::vector<std::uint8_t> publicKeyBlob_;
    std::uint64_t validAfter_ = 0;
    std::uint64_t validBefore_ = 0;
    std::uint64_t serial_ = 0;
    std::string keyID_;
};

} // namespace kit
