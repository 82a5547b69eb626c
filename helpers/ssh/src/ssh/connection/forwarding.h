/*
 * Port forwarding over one connection: local listeners that open direct-tcpip channels, dynamic
 * listeners that speak SOCKS first (socks_server.h), and remote listeners asked of the server
 * with tcpip-forward whose forwarded-tcpip channels are connected to their destination here.
 * Every listener's outcome is kept as a status line, so one that cannot bind is reported while
 * the others work. Any local account can reach a loopback listener, so what its clients can hold
 * is bounded (ListenerLimits), and each kind of refusal, by a listener or of what the server
 * forwards, is logged once for a run of them, then counted (base/line_runs.h). While the
 * connection's log is held (its reader is behind) no listener accepts. A PollSource on the
 * connection's loop; relays are socket_relay.h.
 */
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ssh/base/line_runs.h"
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
    // has met no client for this long (base/line_runs.h).
    Millis countInterval = logCountInterval;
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
    // The runs of each status entry: a listener's clients refused for a full channel table or
    // for too many waiting negotiations, closed at the negotiation deadline, whose channel the
    // server refused; connections the server forwarded for a remote rule that could not reach
    // its destination.
    enum RunKind : size_t { channelsFull, socksCrowded, socksLate, serverRefused, connectFailed, runKinds };

    struct Listener {
        int fd;
        size_t status;
        std::optional<Millis> pausedUntil; // not polled until then: accepting had no resources
        bool starved = false; // the last accept failed for want of resources
    };

    struct Target {
        std::string bind; // remote rules: the bind text sent to the server
        std::string host;
        uint16_t port;
        std::vector<LineRuns::Kind> runs = {}; // one of each RunKind (addStatus)
    };

    // A status entry and where its connections go, with its runs; its index.
    size_t addStatus(ForwardStatus status, Target target);
    void listenOn(ForwardKind kind, std::string_view bind, uint16_t port, const std::string &destination,
                  std::string host, uint16_t host_port);
    void acceptFrom(size_t listener);
    void acceptFailed(Listener &l, int error);
    Channel *openDirect(size_t listener, SocketRelay &relay, const std::string &host, uint16_t port);
    void startSocks(size_t listener, SocketRelay &relay);
    // A SOCKS client's negotiation is over in time, whatever it asked.
    void negotiated(size_t listener);
    // Logs `line` when this begins a run of `kind` for the status entry.
    void logFirst(size_t status, RunKind kind, const std::string &line);
    // A client was served: the run's count, when one is due.
    void logSum(size_t status, RunKind kind);
    // The entry's description, then how many the run met.
    void logCount(size_t status, RunKind kind, size_t count);
    ChannelHandler *acceptForwarded(Channel &ch, Reader &args, OpenFailure &why);
    void record(size_t index, bool ok, std::string error);
    // Sends cancel-tcpip-forward for the remote rule under `port`, which a refused grant may name
    // out of the TCP range.
    void sendCancel(size_t index, uint32_t port);

    Connection &conn_;
    bool acceptAll_;
    ListenerLimits limits_;
    SocksNegotiations negotiations_;
    std::vector<ForwardStatus> status_;
    std::vector<Listener> listeners_;
    std::vector<Target> targets_; // per status entry: where connections go
    LineRuns runs_;
    LineRuns::Kind unaskedRun_; // forwarded connections for nothing that was asked for
    RelaySet relays_;
};

} // namespace ssh
