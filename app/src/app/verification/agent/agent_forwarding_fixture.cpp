/*
 * The agent-forwarding fixture and its commands (agent_forwarding_fixture.h).
 */
#include "app/verification/agent/agent_forwarding_fixture.h"

#include "app/verification/core/private_path.h"
#include "app/verification/core/require.h"

#include <algorithm>

namespace app::verification {

bool isShellPlainPath(std::string_view path)
{
    return !path.empty() && std::ranges::all_of(path, [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
               c == '_' || c == '/' || c == '-';
    });
}

std::string forwardingProbeCommand(std::string_view folder)
{
    require(isShellPlainPath(folder), missingForwardingFixture);
    const std::string publicKey = std::string(folder) + "/" + forwardingPublicKeyName;
    const std::string trigger = std::string(folder) + "/" + forwardingTriggerName;
    return "if test -z \"$SSH_AUTH_SOCK\"; then printf 'NO_FORWARD_SOCKET\\n'; exit 1; fi; /usr/bin/ssh-add "
           "-T '" +
           publicKey + "' && printf 'FORWARD_%s_OK\\n' SIGN; while ! test -f '" + trigger +
           "'; do sleep 0.05; done; if /usr/bin/ssh-add -T '" + publicKey +
           "'; then printf 'SECOND_SIGN_OK\\n'; else printf 'SECOND_SIGN_DENIED\\n'; fi";
}

LoginFixture readForwardingFixture()
{
    static const LoginFixtureRefusals refusals{
        {missingForwardingFixture, missingForwardingFixture, missingForwardingFixture},
        forwardingKeyNotPrivate,
    };
    LoginFixture fixture = readLoginFixture(forwardingFixtureVariable, refusals);
    require(isShellPlainPath(fixture.folder.native()), missingForwardingFixture);
    require(hasFixturePrefix(fixture.privateKeyPath, fixture.folder.native() + "/"), forwardingKeyNotPrivate);
    return fixture;
}

} // namespace app::verification
