/*
 * The checks of the authenticated-proxy scenario and how one is judged once its helper has
 * ended: the case's completion marker in the terminal exactly for a success case, which sheets
 * were answered on the way (by case and by hop, proxy or jump host) and no fixture secret in the
 * terminal or the Event Log. The judging is pure, so every row of the accept table holds here
 * without a server.
 */
#pragma once

#include "kit/records/connection_profile.h"
#include "kit/records/proxy_options.h"

#include <string>
#include <string_view>
#include <vector>

namespace app::verification {

enum class ProxyCheck { cancel, wrongPassword, connect, trustJump, cachedJump, transfer, console };

// The case's name as the failure line prints it ("wrongPassword").
std::string_view proxyCheckName(ProxyCheck check);
// "Transfer completed." for transfer, "Remote directory is" for console, else the remote
// command's "AUTHENTICATED_PROXY_OK".
std::string_view proxyCheckMarker(ProxyCheck check);

// The profile runs the remote printf that prints the marker of the connecting cases.
void runMarkerCommand(kit::ConnectionProfile &profile);

// What the check answered, each only ever set.
struct ProxyCheckFlags {
    bool destinationKey = false; // the destination's host key answered with Connect Once
    bool jumpKey = false; // the jump host's host key answered, whichever button
    bool secretTyped = false; // a password or passphrase typed
    bool userTyped = false; // the jump user name typed
    bool quitTyped = false; // the console's commands sent
};

struct ProxyCheckOutcome {
    bool ended = false; // the helper has ended and its status is taken
    std::string terminal;
    std::string eventLog;
    ProxyCheckFlags flags;
};

// The proxy password, the declined one, the jump password and the jump key's passphrase.
std::vector<std::string> proxyCheckSecrets();

// Whether the check held: ended, the marker exactly for a success case (every case but cancel
// and wrongPassword), the destination's key answered exactly then, the hop's flags of the case,
// and no secret in either text.
bool proxyCheckHolds(ProxyCheck check, kit::ProxyMethod method, const ProxyCheckOutcome &outcome);

// "<method> <case> did not finish as expected (<state>). Output: <terminal>\n<event log>", every
// secret in either text replaced by "[secret]" so that the failure line never shows one.
std::string proxyCheckFailure(ProxyCheck check, kit::ProxyMethod method, std::string_view state,
                              const ProxyCheckOutcome &outcome);

} // namespace app::verification
