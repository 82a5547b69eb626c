/*
 * SshLink: one SSH transport over a connected stream socket, joined to the helper's event loop as a
 * PollParticipant through the library's PollGroup, with its poll sources (keepalives,
 * forwarding, agent relay). Event-log lines go to the event channel as they come, and the socket
 * is not read while too many wait there; lines also shown on the terminal and everything else
 * wait in order for the login (ssh_login.h, linear code with nextEvent()) or, once the session
 * runs, for the handler the backend installs. The connection layer is made after authentication;
 * from then until the handler comes (the question before the session) shown lines are shown and
 * the connection's packets handled as they come, the rest waiting. Its end, waiting in that
 * queue, withdraws a question the helper asks meanwhile (EventClient). A re-exchange's weak
 * algorithms are put to the login's check in their place in that queue, whoever takes it, and
 * the exchange waits for the answer.
 */
#pragma once

#include "helper/event_client.h"
#include "helper/event_loop.h"
#include "helper/helper_exit.h"

#include "ssh/connection/connection.h"
#include "ssh/connection/packet_link.h"
#include "ssh/io/poll_driver.h"
#include "ssh/io/poll_group.h"
#include "ssh/io/poll_source.h"
#include "ssh/transport/transport.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace route {

class SshLink : public helper::PollParticipant,
                public helper::QuestionWithdrawal,
                private helper::Registration::Owner {
public:
    // What a re-exchange negotiated below the warning marker (ssh::event::WeakAlgorithms): returns
    // when the connection may go on with it, throws when not.
    using WeakAlgorithmCheck = std::function<void(const ssh::NegotiatedAlgorithms &)>;

    // fd: a connected socket, owned from now on; firstBytes: what a proxy passed on after its
    // own reply, the start of the server's stream.
    SshLink(helper::EventLoop &loop, helper::EventClient &events, int fd, const std::string &firstBytes,
            ssh::TransportConfig config, WeakAlgorithmCheck checkWeak);
    ~SshLink() override;
    SshLink(const SshLink &) = delete;
    SshLink &operator=(const SshLink &) = delete;

    ssh::Transport &transport() { return *transport_; }
    // Made on first use; only after authentication.
    ssh::Connection &connection();
    bool hasConnection() const { return connection_ != nullptr; }

    // The next event that is not a log line, waiting in the loop; shown lines on the way are
    // shown. Throws FatalError with the transport's sentence when the connection ends, HelperExit
    // when the loop stops.
    ssh::Event nextEvent();
    // While its registration lasts, events (log lines aside) go to the handler as they arrive,
    // connection packets to the connection layer. The newest acts.
    [[nodiscard]] helper::Registration onEvent(std::function<void(ssh::Event &)> handler);

    // The source takes part in the link's turns while its registration lasts.
    [[nodiscard]] helper::Registration addSource(ssh::PollSource &source);

    void collect(std::vector<pollfd> &fds) override;
    void dispatch(std::span<const pollfd> fds) override { group_->dispatch(fds); }
    int timeoutMs() const override;

    // Once the connection's end waits in the queue: the shown lines ahead of it shown, its
    // FatalError thrown.
    void throwIfEnded() override;

private:
    // The transport's events into the queue (event-log lines out to the event channel), then
    // the hold.
    void queueEvents();
    void takeEvents();
    // A log line shown, or a packet the connection layer takes handled; false for anything else.
    bool served(ssh::Event &event);
    void serveUnowned();
    // The socket is not read while the login's events pile up, nor while the helper's lines are
    // held (EventClient::linesHeld, which the forwarding listeners ask too): what the server
    // sends next may make more.
    void holdInput();
    void queue(ssh::Event event);
    ssh::Event unqueue();
    // The first queued event; a shown line is shown instead, the connection's end thrown.
    std::optional<ssh::Event> unqueueUnshown();
    // A re-exchange's weak algorithms: checked, and the exchange let go on. False for any other
    // event.
    bool checkedWeak(const ssh::Event &event);
    // Weak algorithms at the front of the queue while another question is open (another
    // connection's, as a jump host's link meets the destination's login): they wait, and what is
    // behind them, until it ends, as only one is asked at a time.
    bool checkWaits() const;
    void release(std::uint64_t id) noexcept override;

    helper::EventLoop &loop_;
    helper::EventClient &events_;
    WeakAlgorithmCheck checkWeak_;
    std::unique_ptr<ssh::Transport> transport_;
    std::unique_ptr<ssh::PollDriver> driver_;
    std::unique_ptr<ssh::TransportLink> packetLink_;
    std::unique_ptr<ssh::Connection> connection_;
    std::unique_ptr<ssh::PollGroup> group_;
    std::deque<ssh::Event> pending_;
    std::size_t pendingBytes_ = 0;
    bool endQueued_ = false;
    helper::NewestActs<std::monostate, std::function<void(ssh::Event &)>> handlers_;
    std::map<std::uint64_t, ssh::PollSource *> sources_;
    std::uint64_t nextId_ = 1; // one count for handlers and sources
    bool handling_ = false;
    helper::Registration joined_;
    helper::Registration withdrawal_;
};

// The sentence for a connection that ended: the transport's message, or a plain one.
std::string closedSentence(const ssh::event::Closed &closed);

// The end of a connection (the destination's, a jump host's, or the SFTP session on one): a
// FatalError, which ends every helper, and one a console that outlives a refused command tells
// apart.
class ConnectionEnded : public helper::FatalError {
public:
    using FatalError::FatalError;
};

} // namespace route
