/*
 * The questions an SSH login asks before authenticating: the algorithm warnings for whatever
 * was negotiated from below the "WARN" marker (02 05, or the weak cached host-key form), and
 * the host-key decision: pins, trusted certificates, the trust file, then the native request
 * (02 01, 02 07 for a jump host) or the terminal. Later, the same warning for what a
 * re-exchange moves the connection to, unless it was gone on with before. Refusals and
 * cancellations end the helper. Used by the login unit (ssh_login.h); storage through
 * ssh_host_keys.h.
 */
#pragma once

#include "helper/event_client.h"
#include "route/ssh_prompts.h"

#include "ssh/transport/algorithm_order.h"
#include "ssh/transport/transport.h"

#include <set>
#include <string>
#include <vector>

namespace route {

struct VerificationTarget {
    bool jumpHost = false;
    std::string host;
    int port = 22;
    std::vector<std::string> hostKeyPins;
    // The host-key order as configured (before trusted keys were moved first): its marker
    // decides whether the negotiated host-key algorithm is weak.
    ssh::AlgorithmOrder configuredHostKeys;
    bool preferKnownHostKeys = false;
};

class SshVerification {
public:
    SshVerification(helper::EventLoop &loop, helper::EventClient &events, VerificationTarget target)
        : events_(events),
          prompter_(loop, events,
                    target.jumpHost ? SshPrompter::Scope::jumpHost : SshPrompter::Scope::destination),
          target_(std::move(target))
    {
    }

    // Raises the warnings the first exchange's negotiation calls for; ends the helper when one
    // is cancelled.
    void checkAlgorithms(const ssh::Transport &transport);
    // The warnings for the key exchange, ciphers and MACs alone, each algorithm asked about once
    // a connection: what a re-exchange chooses (its host key is the first exchange's).
    void checkChoices(const ssh::NegotiatedAlgorithms &n);
    // Decides on the host key; returns only when the connection may go on.
    void checkHostKey(const ssh::HostKeyOffer &offer);

private:
    bool hostKeyBelowWarn(const std::string &algorithm) const;
    void warn(kit::SSHAlgorithmWarning::Kind kind, std::vector<kit::SSHDialogItem> items,
              const std::string &terminalText);
    // typesOnRecord: for a key of a type not on record while others are, those types.
    void askAboutHostKey(const ssh::HostKeyOffer &offer, bool changed,
                         const std::vector<std::string> &typesOnRecord = {});
    [[noreturn]] void abandon(const std::string &why);

    helper::EventClient &events_;
    SshPrompter prompter_;
    VerificationTarget target_;
    std::set<std::string> goneOnWith_; // the algorithms below the marker the user accepted
};

} // namespace route
