/*
 * SshBackend: an SSH session in trelk. It opens the stream by the shared route (directly,
 * through a TCP proxy, or through a jump host: route/ssh_route.h), logs in with the login unit (route/ssh_login.h), asks the
 * closing local prompt, starts forwarding, and runs the session channel: a shell or command
 * with or without a pseudo-terminal, or none (-N). What is typed while the channel opens waits in
 * its queue; output is given back as window only once the terminal took it; the remote exit
 * status ends the helper, also when the server then drops the connection without closing the
 * channel. It also serves keepalives and the application's repeat-key-exchange requests.
 */
#pragma once

#include "trelk/backend_context.h"
#include "trelk/ssh_hooks.h"
#include "route/ssh_link.h"

#include "ssh/connection/keepalive.h"
#include "ssh/connection/session_channel.h"

#include <memory>

namespace trelk {

class SshBackend : public Backend {
public:
    explicit SshBackend(const BackendContext &context);
    ~SshBackend() override;

    void start() override;
    void send(std::string_view bytes) override;
    void resize(const helper::WindowSize &size) override;
    void resumeReading() override;
    bool acceptsInput() const override;
    // A server's pseudo-terminal echoes, edits and ends lines itself. A shell without one has
    // no terminal to turn Return into a line end, so its lines are echoed and edited here and end
    // with LF; a command's input stays the bytes typed.
    bool autoEcho() const override { return editsLocally(); }
    bool autoEdit() const override { return editsLocally(); }
    std::string_view lineEnd() const override { return editsLocally() ? "\n" : "\r"; }

private:
    class Pump;

    // An interactive shell: neither a command nor forwarding only.
    bool startsShell() const;
    bool editsLocally() const;
    void askToBegin(bool answeredPrompts);
    void openSession(bool agentForwarding);
    void onEvent(ssh::Event &event);
    void onRekeyRequest();
    void sessionClosed();
    // Ends the helper with `sentence` as its fatal error, the typed bytes left unsent counted after it.
    [[noreturn]] void fail(const std::string &sentence);
    void tellUnsent();
    void turn();

    helper::EventLoop &loop_;
    helper::EventClient &events_;
    const route::SessionSettings &settings_;
    const SshSessionOptions &options_;
    BackendHost &host_;
    std::unique_ptr<route::SshCarrier> via_;
    std::unique_ptr<route::SshLink> link_;
    std::unique_ptr<route::SshCarrier> forwarding_;
    std::unique_ptr<ssh::Keepalive> keepalive_;
    std::unique_ptr<ssh::SessionChannel> session_;
    std::unique_ptr<Pump> pump_;
    // Undone before the pump, the session and the link go (members go in reverse order).
    helper::Registration pumped_;
    helper::Registration linkEvents_;
    std::size_t owedWindow_ = 0; // output delivered while the terminal was full
    bool inputHeld_ = false;
    bool rekeyAsked_ = false;
    bool ending_ = false;
    helper::Registration rekeyRequests_; // the helper's end serves the channel after the backend
};

} // namespace trelk
