/*
 * ConnectionProfile::validated (connection_profile.h): option records first, then the host,
 * control characters in the other texts, then the protocol's own checks. The first failure wins.
 * The bounds of session_admission.h are among them.
 */
#include "kit/records/connection_profile.h"

#include "kit/base/profile_error.h"
#include "kit/records/session_admission.h"
#include "kit/text/unicode_text.h"
#include "text/peer_text.h"

namespace kit {

namespace {

void checkSerial(const ConnectionProfile &p, bool allowEmptyHost)
{
    if (!(allowEmptyHost && p.host.empty()) && !p.host.starts_with("/dev/"))
        throw ProfileError("Use a serial device path beginning with /dev/.");
    p.serialOptions().validate();
    if (p.baud < 50 || p.baud > 4000000)
        throw ProfileError("Choose a baud rate from 50 to 4000000.");
}

} // namespace

ConnectionProfile ConnectionProfile::validated(bool allowEmptyHost) const
{
    const ConnectionOptions options = connectionOptions();
    options.validate();
    if (connection && connection->proxy && connection->proxy->method == ProxyMethod::sshJump &&
        kind != ConnectionKind::ssh)
        throw ProfileError("Choose SSH to connect through an SSH jump host.");
    terminalOptions().validate();
    loggingOptions().validate();

    ConnectionProfile copy = *this;
    copy.host = text::trimWhitespaceAndNewlines(host);
    copy.name = text::trimWhitespaceAndNewlines(name);
    copy.username = text::trimWhitespaceAndNewlines(username);

    if (copy.host.empty() && !allowEmptyHost)
        throw ProfileError("Enter a host name or device path.");
    checkHostBounds(copy.host);
    if (copy.host.starts_with('-') || text::containsWhiteSpace(copy.host))
        throw ProfileError(unusableHostSentence);
    if (common::containsUnsafeDisplayScalar(copy.name) ||
        common::containsUnsafeDisplayScalar(copy.username) ||
        common::containsUnsafeDisplayScalar(privateKeyPath))
        throw ProfileError("Remove control characters from the connection details.");
    checkSessionNameBounds(copy.name);

    if (kind == ConnectionKind::serial) {
        checkSerial(copy, allowEmptyHost);
        return copy;
    }
    if (kind == ConnectionKind::ssh && options.userCertificatePath && !options.userCertificatePath->empty() &&
        privateKeyPath.empty())
        throw ProfileError("Choose the matching QKF private key for this user certificate, or "
                           "clear the certificate path.");
    if (copy.host.find_first_of("@/\\") != std::string::npos)
        throw ProfileError("Enter only the host name or IP address. Use the Username field for your login.");
    checkPortBounds(port);
    if (copy.username.starts_with('-'))
        throw ProfileError("The username cannot begin with a dash.");
    return copy;
}

} // namespace kit
