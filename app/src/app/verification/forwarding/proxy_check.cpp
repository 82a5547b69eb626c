/*
 * The proxy checks and their judging (proxy_check.h).
 */
#include "app/verification/forwarding/proxy_check.h"

#include "app/verification/core/fixture_constants.h"

#include <algorithm>
#include <array>

namespace app::verification {

namespace {

using kit::ProxyMethod;

bool contains(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

bool isSuccessCase(ProxyCheck check)
{
    return check != ProxyCheck::cancel && check != ProxyCheck::wrongPassword;
}

// Which of the hop's sheets the case answers.
bool hopFlagsHold(ProxyCheck check, ProxyMethod method, const ProxyCheckFlags &flags)
{
    const bool console = check == ProxyCheck::console;
    if (check == ProxyCheck::trustJump)
        return flags.jumpKey && !flags.userTyped && flags.secretTyped;
    if (method == ProxyMethod::sshJump)
        return flags.jumpKey == (check == ProxyCheck::cancel) && flags.userTyped == console &&
               flags.secretTyped == (check != ProxyCheck::cancel);
    // The user-name sheet is answered on the jump route only, so console never holds here.
    return !flags.jumpKey && flags.userTyped == console && flags.secretTyped;
}

bool showsSecret(const ProxyCheckOutcome &outcome)
{
    const std::vector<std::string> secrets = proxyCheckSecrets();
    return std::any_of(secrets.begin(), secrets.end(), [&](const std::string &secret) {
        return contains(outcome.terminal, secret) || contains(outcome.eventLog, secret);
    });
}

std::string withoutSecrets(std::string text)
{
    for (const std::string &secret : proxyCheckSecrets())
        for (std::size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at))
            text.replace(at, secret.size(), "[secret]");
    return text;
}

} // namespace

std::string_view proxyCheckName(ProxyCheck check)
{
    static constexpr std::array<std::string_view, 7> names{
        "cancel", "wrongPassword", "connect", "trustJump", "cachedJump", "transfer", "console"};
    return names[static_cast<std::size_t>(check)];
}

std::string_view proxyCheckMarker(ProxyCheck check)
{
    if (check == ProxyCheck::transfer)
        return "Transfer completed.";
    if (check == ProxyCheck::console)
        return "Remote directory is";
    return "AUTHENTICATED_PROXY_OK";
}

void runMarkerCommand(kit::ConnectionProfile &profile)
{
    kit::ConnectionOptions options = profile.connectionOptions();
    options.sshSessionMode = kit::SSHSessionMode::command;
    options.remoteCommand = "printf 'AUTHENTICATED_PROXY_OK\\n'";
    profile.setConnectionOptions(std::move(options));
}

std::vector<std::string> proxyCheckSecrets()
{
    return {kProxyPassword, kDeclinedProxyPassword, kJumpPassword, kJumpPassphrase};
}

bool proxyCheckHolds(ProxyCheck check, ProxyMethod method, const ProxyCheckOutcome &outcome)
{
    const bool success = isSuccessCase(check);
    return outcome.ended && contains(outcome.terminal, proxyCheckMarker(check)) == success &&
           outcome.flags.destinationKey == success && hopFlagsHold(check, method, outcome.flags) &&
           !showsSecret(outcome);
}

std::string proxyCheckFailure(ProxyCheck check, ProxyMethod method, std::string_view state,
                              const ProxyCheckOutcome &outcome)
{
    return std::string(kit::rawValue(method)) + " " + std::string(proxyCheckName(check)) +
           " did not finish as expected (" + std::string(state) +
           "). Output: " + withoutSecrets(outcome.terminal) + "\n" + withoutSecrets(outcome.eventLog);
}

} // namespace app::verification
