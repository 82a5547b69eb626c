/*
 * Port forwarding over one connection: local listeners that open direct-tcpip channels, dynamic
 * listeners that speak SOCKS first (socks_server.h), and remote listeners asked of the server
 * with tcpip-forward whose forwarded-tcpip channels are connected to their destination here.
 * Every listener's outcome is kept as a status line, so one that cannot bind is reported while
 * the others work. A PollSource on the connection's loop; relays are socket_relay.h.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ssh/connection/connection.h"
#include "ssh/connection/socket_relay.h"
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

class Forwarding final : public PollSource {
public:
    // accept_all: listeners with an empty bind address listen on every interface.
    explicit Forwarding(Connection &conn, bool accept_all = false);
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

private:
    struct Listener {
        int fd;
        size_t status;
    };

    void listenOn(ForwardKind kind, std::string_view bind, uint16_t port, const std::string &destination,
                  std::string host, uint16_t host_port);
    void acceptFrom(const Listener &l);
    Channel *openDirect(SocketRelay &relay, const std::string &host, uint16_t port);
    void startSocks(SocketRelay &relay);
    ChannelHandler *acceptForwarded(Channel &ch, Reader &args, OpenFailure &why);
    void record(size_t index, bool ok, std::string error);

    struct Target {
        std::string bind; // remote rules: the bind text sent to the server
        std::string host;
        uint16_t port;
    };

    Connection &conn_;
    bool acceptAll_;
    std::vector<ForwardStatus> status_;
    std::vector<Listener> listeners_;
    std::vector<Target> targets_; // per status entry: where connections go
    RelaySet relays_;
};

} // namespace ssh
