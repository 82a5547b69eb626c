/*
 * The helpers' key-file checks and launch flags (helper_launch_checks.h).
 */
#include "app/application/helper_launch_checks.h"

#include "app/keys/ssh_certificate_pair.h"

#include "kit/profile_error.h"

#include <unistd.h>

namespace app {

void checkKeyFiles(const kit::ConnectionProfile &profile, const std::filesystem::path &generatorPath,
                   const char *unreadableKey)
{
    const kit::ConnectionOptions options = profile.connectionOptions();
    if (options.proxy)
        options.proxy->checkJumpPrivateKeyFile();
    if (profile.kind == kit::ConnectionKind::ssh && !profile.privateKeyPath.empty() &&
        ::access(profile.privateKeyPath.c_str(), R_OK) != 0)
        throw kit::ProfileError(unreadableKey);
    SSHCertificatePair::validate(profile, generatorPath);
}

LaunchFlags connectionFlags(kit::ConnectionKind kind)
{
    const bool ssh = kind == kit::ConnectionKind::ssh;
    LaunchFlags flags;
    flags.collectEvents = true;
    flags.nativeSerial = kind == kit::ConnectionKind::serial;
    flags.nativeRekey = flags.nativeHostKeys = flags.nativeAuthentication = flags.nativeWarnings = ssh;
    return flags;
}

LaunchFlags copyHelperFlags()
{
    LaunchFlags flags;
    flags.collectEvents = flags.nativeHostKeys = flags.nativeAuthentication = flags.nativeWarnings = true;
    return flags;
}

} // namespace app
