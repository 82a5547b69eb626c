/*
 * SSHCertificatePair: the check, before an SSH connection, transfer or SFTP console starts, that
 * a profile's user certificate is a user certificate for exactly its private key and valid now.
 * The certificate is read and parsed (kit::SSHUserCertificate) before the key is looked at; the
 * key's public line comes from one KeyTool run, on the caller's thread.
 */
#pragma once

#include "kit/connection_profile.h"

#include <filesystem>

namespace app {

class SSHCertificatePair {
public:
    SSHCertificatePair() = delete;

    // Returns when the profile is not SSH, names no certificate, or its certificate fits its key;
    // otherwise throws kit::ProfileError with the sentence to show, or the platform's error for a
    // file that cannot be read. `generator` is the key generator's path.
    static void validate(const kit::ConnectionProfile &profile,
                         const std::filesystem::path &generator);
};

} // namespace app
