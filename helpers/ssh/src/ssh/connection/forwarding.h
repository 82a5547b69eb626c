/*
 * Port forwarding over one connection: local listeners that open direct-tcpip channels, dynamic
 * listeners that speak SOCKS first (socks_server.h), and remote listeners asked of the server
 * with tcpip-forward whose forwarded-tcpip channels are connected to their destination here.
 * Every listener's outcome is kept as a status line, so one that cannot bind is reported while
 * the others work. Any local account can reach a loopback listener, so what its clients can hold
 * is bounded (ListenerLimits), and each kind of refusal is logged once for a run of them, then
 * counted. While the connection's log is held (its reader is behind) no listener accepts. A
 * PollSource on the connection's loop; relays are socket_relay.h.
 */
#pragma once

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ssh/connection/connection.h"
#include "ssh/connection/socket_relay.h"
#include "ssh/connection/socks_negotiations.h"
#include "ssh/io/poll_source.h"

namespace ssh {

enum class ForwardKind { local, remote, dynamic };

struct ForwardStatus {
    ForwardKind kind;
    std::string listen; // "127.0.0.1:8080", "[::1]:8080", or the server's bind text for remote
    std::string destination; // empty for dynamic
    std::optional<bool> ok; // absent while the server has not answered a remote request
    std::string error;
    uint16_t port = 0; // the port actually listened on (a port 0 request gets one assigned)
    bool cancelled = false;
};

// What the local listeners allow their clients.
struct ListenerLimits {
    // A SOCKS client that has not sent its whole request by then is closed; a real client sends
    // it at once, and one across a slow link within seconds.
    Millis negotiationDeadline = std::chrono::seconds(30);
    // A SOCKS client accepted while this many negotiations wait is closed at once.
    size_t negotiationsAtOnce = 128;
    // A listener that could not accept for want of descriptors or memory is left alone this long.
    Millis acceptPause = std::chrono::seconds(1);
    // A run of refusals of one kind is counted in the log at most this often, and is over once it
    // has met no client for this long.
    Millis countInterval = std::chrono::seconds(5);
};

class Forwarding final : public PollSource {
public:
    // accept_all: listeners with an empty bind address listen on every interface.
    explicit Forwarding(Connection &conn, bool accept_all = false, ListenerLimits limits = {});
    ~Forwarding() override;

    // Each listens on every address its bind text stands for, one status entry per address.
    void addLocal(std::string_view bind, uint16_t port, std::string host, uint16_t host_port);
    void addDynamic(std::string_view bind, uint16_t port);
    // Asks the server to listen; the status entry's ok is set when it answers. Returns its index.
    size_t addRemote(std::string bind, uint16_t port, std::string host, uint16_t host_port);
    void cancelRemote(size_t index);

    const std::vector<ForwardStatus> &status() const { return status_; }
    size_t relayCount() const { return relays_.size(); }

    void collect(std::vector<pollfd> &fds) override;
    void dispatch(std::span<const pollfd> fds) override;
    std::optional<Millis> nextDeadline() const override;
    void tick() override;

private:
    // A condition that can meet a listener's clients many times in a row. Its first client is
    // logged as the run begins; then how many it met, when it is over (a client is served) and
    // at most once an interval while clients go on meeting it, and as the listener closes. It
    // ends once an interval passes with none, so a run that a client served now and then breaks
    // off is still one run.
    class Run {
    public:
        // True when this begins the run.
        bool meet(Millis now);
        // A client was served: the count to log now, if any. Past the run's first count, counts
        // wait for the interval.
        std::optional<size_t> over(Millis now, Millis interval);
        // The count the interval brings, if any; a run that met no client in it ends.
        std::optional<size_t> due(Millis now, Millis interval);
        std::optional<Millis> deadline(Millis interval) const;
        // The listener closes: the count not told yet, if any.
        std::optional<size_t> untold() const;

    private:
        size_t counted(Millis now);

        size_t met_ = 0; // since the run began; 0: no run
        size_t logged_ = 0; // how many the last line told of
        Millis loggedAt_{};
        bool countedOnce_ = false;
    };

    // Clients refused for a full channel table or for too many waiting negotiations, closed at
    // the negotiation deadline, whose channel the server refused.
    enum RunKind : size_t { channelsFull, socksCrowded, socksLate, serverRefused, runKinds };

    struct Listener {
        int fd;
        size_t status;
        std::optional<Millis> pausedUntil; // not polled until then: accepting had no resources
        bool starved = false; // the last accept failed for want of resources
        std::array<Run, runKinds> runs{};
    };

    void listenOn(ForwardKind kind, std::string_view bind, uint16_t port, const std::string &destination,
                  std::string host, uint16_t host_port);
    void acceptFrom(size_t listener);
    void acceptFailed(Listener &l, int error);
    Channel *openDirect(size_t listener, SocketRelay &relay, const std::string &host, uint16_t port);
    void startSocks(size_t listener, SocketRelay &relay);
    // A SOCKS client's negotiation is over in time, whatever it asked.
    void negotiated(size_t listener);
    // Logs `line` when this client begins a run of `kind`.
    void logFirst(Listener &l, RunKind kind, const std::string &line);
    // A client was served: the run's count, when one is due.
    void logSum(Listener &l, RunKind kind);
    // The listener's description, then how many clients the run met.
    void logCount(const Listener &l, RunKind kind, size_t count);
    ChannelHandler *acceptForwarded(Channel &ch, Reader &args, OpenFailure &why);
    void record(size_t index, bool ok, std::string error);
    // Sends cancel-tcpip-forward for the remote rule under `port`, which a refused grant may name
    // out of the TCP range.
    void sendCancel(size_t index, uint32_t port);

    struct Target {
        std::string bind; // remote rules: the bind text sent to the server
        std::string host;
        uint16_t port;
        uint32_t cancelledPort = 0; // the port its cancel named
        bool connectionRefused = false; // a connection came after a refused grant's cancel
    };

    Connection &conn_;
    bool acceptAll_;
    ListenerLimits limits_;
    SocksNegotiations negotiations_;
    std::vector<ForwardStatus> status_;
    std::vector<Listener> listeners_;
    std::vector<Target> targets_; // per status entry: where connections go
    RelaySet relays_;
};

} // namespace ssh
