/*
 * SshPrompter: where the SSH login's questions go. With native authentication the application
 * answers them over the event channel (authentication requests in the login's scope); without
 * it they are asked on the terminal, as are the host-key and algorithm questions when the
 * application does not take those natively. Used by the login unit (ssh_login.h).
 */
#pragma once

#include "helper/event_client.h"
#include "helper/event_loop.h"

#include "kit/channel/ssh_authentication_request.h"
#include "ssh/auth/prompt.h"

#include <optional>
#include <string>

namespace route {

class SshPrompter {
public:
    using Scope = kit::SSHAuthenticationRequest::Scope;

    SshPrompter(helper::EventLoop &loop, helper::EventClient &events, Scope scope)
        : loop_(loop), events_(events), scope_(scope)
    {
    }

    bool native() const { return events_.native().authentication && events_.hasChannel(); }
    Scope scope() const { return scope_; }

    // The user's answers, or nothing when cancelled.
    ssh::PromptAnswers ask(const ssh::PromptRequest &request);
    // True once any prompt was answered (not cancelled).
    bool answeredAny() const { return answered_; }

    // One line typed on the terminal after showing `text`; nothing when the user cancels
    // (Control-C, Control-D, or the terminal ends). The end of the connection asked about throws
    // its failure (EventClient::throwIfWithdrawn). A question is open meanwhile
    // (EventClient::questionOpen).
    std::optional<std::string> readTerminalLine(const std::string &text, bool echo);
    // The same into wiped memory, for answers that may be secrets.
    std::optional<ssh::SecretBytes> readTerminalSecret(const std::string &text, bool echo);

private:
    ssh::PromptAnswers askNatively(const ssh::PromptRequest &request);
    ssh::PromptAnswers askOnTerminal(const ssh::PromptRequest &request);

    helper::EventLoop &loop_;
    helper::EventClient &events_;
    Scope scope_;
    bool answered_ = false;
};

// The request as the event channel carries it: texts cleaned and cut to the channel's limits,
// each on its own and all together within one frame.
kit::SSHAuthenticationRequest channelRequest(const ssh::PromptRequest &request,
                                             kit::SSHAuthenticationRequest::Scope scope);

} // namespace route
