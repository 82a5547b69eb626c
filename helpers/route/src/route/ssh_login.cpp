/*
 * The SSH login (ssh_login.h): transport settings, the verification steps in order, then
 * authentication with every prompt passed to the user.
 */
#include "route/ssh_login.h"

#include "helper/helper_exit.h"
#include "helper/terminal_output.h"
#include "route/ssh_host_keys.h"
#include "route/ssh_prompts.h"
#include "route/ssh_verification.h"

#include "ssh/auth/authenticator.h"

#include <optional>

namespace route {

namespace {

struct Orders {
    ssh::AlgorithmOrder kex, hostKey, cipher;
    ssh::AlgorithmOrder configuredHostKeys; // before trusted keys moved first
};

ssh::AlgorithmOrder builtOrder(ssh::AlgorithmFamily family, const std::vector<std::string> &identifiers,
                               ssh::OrderOptions options, helper::EventClient &events)
{
    ssh::BuiltOrder built = ssh::buildOrder(family, identifiers, options);
    for (const std::string &identifier : built.unavailable)
        events.log(ssh::unavailableLine(family, identifier));
    return ssh::usableOrder(family, built.order);
}

Orders orders(const SshSettings &s, const SshEndpoint &endpoint, bool certificates,
              helper::EventClient &events)
{
    using F = ssh::AlgorithmFamily;
    Orders o;
    o.kex = builtOrder(F::kex, s.kexOrder, {}, events);
    o.cipher = builtOrder(F::cipher, s.cipherOrder, {s.singleDes, false}, events);
    o.configuredHostKeys = builtOrder(F::hostKey, s.hostKeyOrder, {false, certificates}, events);
    o.hostKey = s.preferKnownHostKeys ? trustedFirst(o.configuredHostKeys, endpoint.host, endpoint.port)
                                      : o.configuredHostKeys;
    return o;
}

ssh::PromptRequest userNamePrompt()
{
    ssh::PromptRequest request;
    request.kind = ssh::PromptKind::password;
    request.toServer = true;
    request.name = "SSH login name";
    request.prompts = {{"login as: ", true}};
    return request;
}

class Login {
public:
    Login(helper::EventLoop &loop, helper::EventClient &events, const SshSettings &settings,
          const SshEndpoint &endpoint)
        : loop_(loop), events_(events), settings_(settings), endpoint_(endpoint),
          prompter_(loop, events,
                    endpoint.scope == SshScope::jumpHost ? SshPrompter::Scope::jumpHost
                                                         : SshPrompter::Scope::destination)
    {
    }

    SshLoginResult run(int fd, const std::string &firstBytes)
    {
        std::vector<ssh::TrustedAuthority> authorities = storedAuthorities();
        Orders o = orders(settings_, endpoint_, !authorities.empty(), events_);
        ssh::TransportConfig config;
        config.kex = o.kex;
        config.hostKey = o.hostKey;
        config.hostKey.warnFrom = SIZE_MAX; // judged on the configured order instead
        config.cipher = o.cipher;
        config.compression = ssh::compressionNames(settings_.compression);
        config.rekeyBytes = settings_.rekeyBytes;
        config.rekeyInterval = settings_.rekeyTime;
        config.host = endpoint_.host;
        config.port = static_cast<std::uint16_t>(endpoint_.port);
        config.authorities = std::move(authorities);
        // It outlives the login: every re-exchange of the connection is checked the same way.
        auto verification = std::make_shared<SshVerification>(
            loop_, events_,
            VerificationTarget{endpoint_.scope == SshScope::jumpHost, endpoint_.host, endpoint_.port,
                               endpoint_.hostKeyPins, o.configuredHostKeys, settings_.preferKnownHostKeys});
        link_ = std::make_unique<SshLink>(
            loop_, events_, fd, firstBytes, std::move(config),
            [verification](const ssh::NegotiatedAlgorithms &n) { verification->checkChoices(n); });

        ssh::HostKeyOffer offer = awaitHostKey();
        verification->checkAlgorithms(link_->transport());
        verification->checkHostKey(offer);
        link_->transport().acceptHostKey();
        awaitReady();
        authenticate();
        link_->connection();
        return {std::move(link_), prompter_.answeredAny()};
    }

private:
    ssh::HostKeyOffer awaitHostKey()
    {
        for (;;) {
            ssh::Event event = link_->nextEvent();
            if (auto *hostKey = std::get_if<ssh::event::HostKey>(&event))
                return std::move(hostKey->offer);
        }
    }

    void awaitReady()
    {
        while (!std::holds_alternative<ssh::event::Ready>(link_->nextEvent())) {
        }
    }

    std::string userName()
    {
        if (!endpoint_.user.empty())
            return endpoint_.user;
        ssh::PromptAnswers answers = prompter_.ask(userNamePrompt());
        if (!answers)
            events_.reportEnd("Authentication cancelled");
        if (!answers || (*answers)[0].empty())
            throw helper::HelperExit{1};
        const ssh::SecretBytes &name = (*answers)[0];
        return std::string(reinterpret_cast<const char *>(name.data()), name.size());
    }

    void authenticate()
    {
        ssh::AuthConfig config;
        config.user = userName();
        config.host = endpoint_.host;
        if (!endpoint_.keyFile.empty())
            config.keyFiles.push_back({endpoint_.keyFile, endpoint_.certificateFile});
        if (settings_.useAgent)
            config.agentSocket = settings_.agentSocket;
        // The agent is one more source of the loop: keepalives, other connections' channels
        // and the event channel go on while it waits for the user to confirm a signature.
        config.agentWait = [this](int fd, short events, std::chrono::milliseconds timeout) {
            return loop_.waitFor(fd, events, timeout);
        };
        config.log = [this](std::string line) { events_.log(line); };
        config.report = [this](std::string line) { events_.report(line); };
        config.banner = [](std::string banner) {
            std::string text;
            for (char c : banner)
                text += c == '\n' ? std::string("\r\n") : std::string(1, c);
            helper::writeToTerminal(text);
        };
        config.prompt = [this](const ssh::PromptRequest &request) { pending_ = request; };

        ssh::Authenticator auth(link_->transport(), std::move(config));
        auth.start();
        answerPending(auth);
        while (auth.status() == ssh::AuthStatus::inProgress) {
            ssh::Event event = link_->nextEvent();
            if (auto *packet = std::get_if<ssh::event::Packet>(&event);
                packet && !packet->payload.empty() && ssh::Authenticator::takes(packet->payload[0]))
                auth.handle(packet->payload);
            answerPending(auth);
        }
        switch (auth.status()) {
        case ssh::AuthStatus::succeeded: events_.log("Access granted"); return;
        case ssh::AuthStatus::cancelled:
            events_.reportEnd("Authentication cancelled");
            throw helper::HelperExit{1};
        default: break;
        }
        throw helper::FatalError(auth.failure().empty() ? "No supported authentication methods available"
                                                        : auth.failure());
    }

    // Prompts are asked here, outside the layer's own call, and answered afterwards.
    void answerPending(ssh::Authenticator &auth)
    {
        while (pending_) {
            ssh::PromptRequest request = std::move(*pending_);
            pending_.reset();
            auth.answer(prompter_.ask(request));
        }
    }

    helper::EventLoop &loop_;
    helper::EventClient &events_;
    const SshSettings &settings_;
    const SshEndpoint &endpoint_;
    SshPrompter prompter_;
    std::unique_ptr<SshLink> link_;
    std::optional<ssh::PromptRequest> pending_;
};

} // namespace

SshLoginResult loginSsh(helper::EventLoop &loop, helper::EventClient &events, const SshSettings &settings,
                        const SshEndpoint &endpoint, int fd, const std::string &firstBytes)
{
    return Login(loop, events, settings, endpoint).run(fd, firstBytes);
}

} // namespace route
