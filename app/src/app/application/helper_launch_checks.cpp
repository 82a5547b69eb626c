/*
 * The helpers' key-file checks and launch flags (helper_launch_checks.h).
 */
#include "app/application/helper_launch_checks.h"

#include "app/keys/ssh_certificate_pair.h"

#include "kit/base/profile_error.h"
#include "kit/text/text_checks.h"

#include <unistd.h>

namespace app {

void checkKeyFiles(const kit::ConnectionProfile &profile, const std::filesystem::path &generatorPath,
                   const char *unreadableKey)
{
    const kit::ConnectionOptions options = profile.connectionOptions();
    if (options.proxy)
        options.proxy->checkJumpPrivateKeyFile();
    // An imported Windows path such as C:\Keys\id.qkf is a relative name here: tried against the
    // current folder it could find a planted file, which the helper would then read from its own.
    const std::string &key = profile.privateKeyPath;
    if (profile.kind == kit::ConnectionKind::ssh && !key.empty() &&
        (!kit::text::isLocalAbsolutePath(key) || ::access(key.c_str(), R_OK) != 0))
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
