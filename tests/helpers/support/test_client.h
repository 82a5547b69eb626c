/*
 * Test support: one client connection (over its own TCP connection or a given stream) driven
 * by the helpers' EventLoop through the library's PollGroup, recording transport events and passing connection-protocol
 * packets to the library's Connection, plus the minimal
 * authentication the tests log in with (service request, "none" and Ed25519 public key) and an
 * exec helper on a SessionChannel, and a loop that runs the real authentication layer
 * (auth/authenticator.h) over the connection. Also a plain connected socket to a loopback port.
 */
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "helper/event_loop.h"
#include "ssh/auth/authenticator.h"
#include "ssh/connection/connection.h"
#include "ssh/io/poll_driver.h"
#include "ssh/io/poll_group.h"
#include "ssh/transport/transport.h"

namespace sshtest {

enum class HostKeyPolicy { Accept, Refuse, Hold };

// A blocking socket connected to 127.0.0.1:port, or -1.
int connectLoopback(int port);

// A connected stream the client runs over instead of a TCP connection of its own.
struct Stream {
    int fd;
};

class TestClient : public helper::PollParticipant {
public:
    TestClient(int port, ssh::TransportConfig config, HostKeyPolicy policy = HostKeyPolicy::Accept);
    TestClient(Stream stream, ssh::TransportConfig config, HostKeyPolicy policy = HostKeyPolicy::Accept);
    ~TestClient() override;

    ssh::Transport &transport() { return *transport_; }
    // The connection layer over this transport, made on first use (after authentication).
    ssh::Connection &connection();
    // Where the tests add their forwarding, relays and SFTP streams.
    ssh::PollGroup &pollGroup() { return *group_; }
    ssh::PollDriver &driver() { return *driver_; }
    // Runs the loop until pred holds, the connection ends, or timeout_ms passes; returns pred().
    bool runUntil(const std::function<bool()> &pred, int timeout_ms = 10000);
    // Another client that runUntil() serves in the same loop (the jump host under a tunnel).
    void alsoRun(TestClient *other);
    bool connectReady(int timeout_ms = 15000);

    bool serviceRequest(const std::string &service);
    // Sends "none" authentication; returns the reply's message number (51 failure, 52 success) or -1.
    int authNone(const std::string &user);
    bool authPublickey(const std::string &user, const std::string &key_path);
    // Opens a session channel, runs command, and returns everything it wrote (nullopt on failure).
    // on_data is called with the running byte count (to trigger things mid-stream).
    std::optional<std::string> exec(const std::string &command,
                                    const std::function<void(size_t)> &on_data = nullptr);
    bool sendIgnore(size_t bytes);
    // Runs our authentication layer until it ends, feeding it every packet it takes; its prompts
    // are answered by its configuration's callback.
    ssh::AuthStatus authenticate(ssh::Authenticator &auth, int timeout_ms = 60000);

    std::optional<ssh::SecretBytes> takePacket(uint8_t type, int timeout_ms = 10000);
    bool hasLog(const std::string &needle) const;
    std::string logs() const;

    std::vector<std::string> log_lines;
    std::optional<ssh::HostKeyOffer> offer;
    std::vector<ssh::RekeyReason> rekeys_started;
    int rekeys_done = 0;
    // What each re-exchange that chose an algorithm below the marker negotiated; accepted at once
    // unless held, when the test answers.
    std::vector<ssh::NegotiatedAlgorithms> weak_exchanges;
    bool hold_weak_algorithms = false;
    std::function<void()> on_rekey_done; // called after each finished key exchange
    // Asked after the events are taken, between the driver's calls too: whether input is held,
    // as a helper holds it while its queue is full.
    std::function<bool()> hold_input;
    bool ready = false;
    std::optional<ssh::event::Closed> closed;

private:
    void collect(std::vector<pollfd> &fds) override { group_->collect(fds); }
    void dispatch(std::span<const pollfd> fds) override { group_->dispatch(fds); }
    int timeoutMs() const override;
    void drainEvents();
    std::unique_ptr<helper::EventLoop> loop_;
    std::unique_ptr<ssh::Transport> transport_;
    std::unique_ptr<ssh::PollDriver> driver_;
    std::unique_ptr<ssh::PollGroup> group_;
    std::unique_ptr<ssh::TransportLink> link_;
    std::unique_ptr<ssh::Connection> connection_;
    HostKeyPolicy policy_;
    std::vector<ssh::SecretBytes> packets_;
    // Last, so the loop calls neither once the rest is going.
    helper::Registration joined_;
    helper::Registration otherJoined_; // the client alsoRun() serves
};

} // namespace sshtest
