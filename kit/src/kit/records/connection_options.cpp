/*
 * JSON coding of ConnectionOptions (connection_options.h). Decoding starts from the defaults and
 * reads every key under the "missing or null keeps the default" rule.
 */
#include "kit/records/connection_options.h"

namespace kit {

ConnectionOptions ConnectionOptions::fromJson(const Json &j, const std::string &path)
{
    JsonObject o(j, path);
    ConnectionOptions c;
    o.readIfPresent("addressFamily", c.addressFamily);
    o.readIfPresent("agentSource", c.agentSource);
    o.readIfPresent("agentAuthentication", c.agentAuthentication);
    o.readIfPresent("allocatePTY", c.allocatePTY);
    o.readIfPresent("sshSessionMode", c.sshSessionMode);
    o.readIfPresent("remoteCommand", c.remoteCommand);
    o.readIfPresent("hostKeyPinsText", c.hostKeyPinsText);
    o.readIfPresent("agentForwarding", c.agentForwarding);
    o.readIfPresent("userCertificatePath", c.userCertificatePath);
    o.readIfPresent("ssh2DES", c.ssh2DES);
    o.readIfPresent("sshPreferKnownHostKeys", c.sshPreferKnownHostKeys);
    o.readIfPresent("sshCipherOrder", c.sshCipherOrder);
    o.readIfPresent("sshHostKeyOrder", c.sshHostKeyOrder);
    o.readIfPresent("sshKexOrder", c.sshKexOrder);
    o.readIfPresent("sshRekeyMinutes", c.sshRekeyMinutes);
    o.readIfPresent("sshRekeyData", c.sshRekeyData);
    o.readIfPresent("compression", c.compression);
    o.readIfPresent("tcpNoDelay", c.tcpNoDelay);
    o.readIfPresent("tcpKeepalives", c.tcpKeepalives);
    o.readIfPresent("keepaliveSeconds", c.keepaliveSeconds);
    o.readIfPresent("terminalType", c.terminalType);
    o.readIfPresent("rloginLocalUsername", c.rloginLocalUsername);
    o.readIfPresent("rloginTerminalSpeed", c.rloginTerminalSpeed);
    o.readIfPresent("telnetPassive", c.telnetPassive);
    o.readIfPresent("telnetRFCEnvironment", c.telnetRFCEnvironment);
    o.readIfPresent("proxy", c.proxy);
    o.readIfPresent("forwardings", c.forwardings);
    return c;
}

Json ConnectionOptions::toJson() const
{
    Json j = {
        {"addressFamily", encodeJson(addressFamily)},
        {"agentAuthentication", encodeJson(agentAuthentication)},
        {"allocatePTY", allocatePTY},
        {"forwardings", encodeJson(forwardings)},
    };
    putIfPresent(j, "ssh2DES", ssh2DES);
    putIfPresent(j, "sshPreferKnownHostKeys", sshPreferKnownHostKeys);
    putIfPresent(j, "sshCipherOrder", sshCipherOrder);
    putIfPresent(j, "sshHostKeyOrder", sshHostKeyOrder);
    putIfPresent(j, "sshKexOrder", sshKexOrder);
    putIfPresent(j, "sshRekeyMinutes", sshRekeyMinutes);
    putIfPresent(j, "sshRekeyData", sshRekeyData);
    putIfPresent(j, "sshSessionMode", sshSessionMode);
    putIfPresent(j, "remoteCommand", remoteCommand);
    putIfPresent(j, "hostKeyPinsText", hostKeyPinsText);
    putIfPresent(j, "agentForwarding", agentForwarding);
    putIfPresent(j, "userCertificatePath", userCertificatePath);
    putIfPresent(j, "compression", compression);
    putIfPresent(j, "tcpNoDelay", tcpNoDelay);
    putIfPresent(j, "tcpKeepalives", tcpKeepalives);
    putIfPresent(j, "keepaliveSeconds", keepaliveSeconds);
    putIfPresent(j, "terminalType", terminalType);
    putIfPresent(j, "rloginLocalUsername", rloginLocalUsername);
    putIfPresent(j, "rloginTerminalSpeed", rloginTerminalSpeed);
    putIfPresent(j, "telnetPassive", telnetPassive);
    putIfPresent(j, "telnetRFCEnvironment", telnetRFCEnvironment);
    putIfPresent(j, "proxy", proxy);
    putIfPresent(j, "agentSource", agentSource);
    return j;
}

} // namespace kit
