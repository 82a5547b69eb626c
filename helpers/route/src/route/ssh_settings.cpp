/*
 * Resolving the SSH settings (ssh_settings.h).
 */
#include "route/ssh_settings.h"

#include "kit/base/profile_error.h"
#include "kit/records/ssh_rekey_limits.h"

#include <cstdlib>

namespace route {

namespace {

// The stored data limit ("1G", "16K", "0"); one the model's reader refuses keeps the default.
std::uint64_t storedRekeyBytes(const std::string &text)
{
    try {
        if (auto bytes = kit::SSHRekeyLimits::dataBytes(text))
            return *bytes;
    } catch (const kit::ProfileError &) {
    }
    return std::uint64_t(1) << 30;
}

template <typename T, typename U>
void override(T &target, const std::optional<U> &value)
{
    if (value)
        target = static_cast<T>(*value);
}

} // namespace

SshSettings SshSettings::resolve(const helper::CommandLine &line,
                                 const std::optional<kit::TransportOverrides> &transport,
                                 const helper::StoredDefaults &d)
{
    SshSettings s;
    s.cipherOrder = d.preferenceList(CONF_Cipher);
    s.hostKeyOrder = d.preferenceList(CONF_HostKey);
    s.kexOrder = d.preferenceList(CONF_KEX);
    s.singleDes = d.flag(CONF_SSH2DES);
    s.preferKnownHostKeys = d.flag(CONF_PreferKnownHostKeys);
    s.rekeyTime = std::chrono::minutes(std::max(0, d.integer(CONF_RekeyTime)));
    s.rekeyBytes = storedRekeyBytes(d.text(CONF_RekeyBytes));
    s.compression = d.flag(CONF_Compression);
    s.useAgent = d.flag(CONF_TryAgent);

    if (transport) {
        const kit::TransportOverrides &t = *transport;
        override(s.cipherOrder, t.sshCipherOrder);
        override(s.hostKeyOrder, t.sshHostKeyOrder);
        override(s.kexOrder, t.sshKexOrder);
        override(s.singleDes, t.ssh2DES);
        override(s.preferKnownHostKeys, t.sshPreferKnownHostKeys);
        override(s.compression, t.compression);
        // The decoder validated both texts, so reading them again cannot fail.
        if (auto minutes = kit::SSHRekeyLimits::minutes(t.sshRekeyMinutes))
            s.rekeyTime = std::chrono::minutes(*minutes);
        if (auto bytes = kit::SSHRekeyLimits::dataBytes(t.sshRekeyData))
            s.rekeyBytes = *bytes;
    }

    s.hostKeyPins = line.hostKeyPins;
    override(s.useAgent, line.useAgent);
    if (line.keyFile)
        s.keyFile = *line.keyFile;
    if (line.certificateFile)
        s.certificateFile = *line.certificateFile;
    if (const char *socket = std::getenv("SSH_AUTH_SOCK"))
        s.agentSocket = socket;
    return s;
}

} // namespace route
