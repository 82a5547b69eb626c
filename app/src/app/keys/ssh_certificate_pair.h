/*
 * SSHCertificatePair: the check, before an SSH connection, transfer or SFTP console starts, that
 * a profile's user certificate is a user certificate for exactly its private key and valid now.
 * The certificate is read and parsed (kit::SSHUserCertificate) before the key is looked at; the
 * key's public line comes from one KeyTool run, on the caller's thread. The agent's key loader
 * reads its certificate and the clock the same way.
 */
#pragma once

#include "kit/records/connection_profile.h"
#include "kit/records/ssh_user_certificate.h"

#include <cstdint>
#include <filesystem>

namespace app {

class SSHCertificatePair {
public:
    SSHCertificatePair() = delete;

    // Returns when the profile is not SSH, names no certificate, or its certificate fits its key;
    // otherwise throws kit::ProfileError with the sentence to show, or the platform's error for a
    // file that cannot be read. `generator` is the key generator's path.
    static void validate(const kit::ConnectionProfile &profile, const std::filesystem::path &generator);

    // The user certificate at `path`, checked as a key file is (KeyTool::validateSource), read
    // and parsed; the parser's refusal or the platform's error is thrown.
    static kit::SSHUserCertificate read(const std::filesystem::path &path);
    // The system clock in whole seconds since 1970; 0 for a clock before it.
    static std::uint64_t now();
};

} // namespace app
