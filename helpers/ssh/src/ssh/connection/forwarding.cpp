/*
 * Local, dynamic and remote forwarding (see forwarding.h).
 */
#include "ssh/connection/forwarding.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>

#include "ssh/base/bytes.h"
#include "ssh/base/sanitise.h"
#include "ssh/connection/local_sockets.h"
#include "ssh/connection/socks_server.h"

namespace ssh {
namespace {

constexpr size_t maxPrelude = 1024; // longer than any valid SOCKS request
constexpr int acceptsPerStep = 16;

// The event line of one listener, without its outcome: local and dynamic listeners both begin
// "Local port", remote ones "Remote port forwarding from".
std::string describe(const ForwardStatus &s)
{
    switch (s.kind) {
    case ForwardKind::local: return "Local port " + s.listen + " forwarding to " + s.destination;
    case ForwardKind::dynamic: return "Local port " + s.listen + " SOCKS dynamic forwarding";
    case ForwardKind::remote: return "Remote port forwarding from " + s.listen + " to " + s.destination;
    }
    return "";
}

std::string durationText(Millis d)
{
    if (d.count() % 1000 == 0)
        return std::to_string(d.count() / 1000) + " s";
    return std::to_string(d.count()) + " ms";
}

// Failures of accept that a pending connection does not cause: taken again at once, they would
// fail again while the listener stays readable.
bool lacksResources(int error)
{
    return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM;
}

constexpr std::string_view serverRefusal = "refused by the server";

// What the line says of the outcome; a remote listener is refused, by the server or for what
// the server granted.
std::string outcome(const ForwardStatus &s)
{
    if (*s.ok)
        return " enabled";
    if (s.kind != ForwardKind::remote)
        return " failed: " + s.error;
    return s.error == serverRefusal ? " refused" : " refused: " + s.error;
}

// Why a granted request for any port (0) cannot be used: its forwarded connections are known
// only by the port the server names, which must be a TCP port. Empty when it can.
std::string assignedPortProblem(Reader &reply, uint32_t &assigned)
{
    if (!reply.u32(assigned))
        return "the server granted it without the port it listens on";
    if (assigned == 0 || assigned > 0xFFFF)
        return "the server granted it on port " + std::to_string(assigned) + ", which is not a TCP port";
    return "";
}

} // namespace

Forwarding::Forwarding(Connection &conn, bool accept_all, ListenerLimits limits)
    : conn_(conn), acceptAll_(accept_all), limits_(limits),
      negotiations_(limits.negotiationsAtOnce, limits.negotiationDeadline),
      runs_(steadyNow, limits.countInterval), unaskedRun_(runs_.add([this](size_t count) {
          conn_.log("Refused " + std::to_string(count) +
                    " forwarded connections in all that were not asked for");
      }))
{
    conn_.accept("forwarded-tcpip", [this](Channel &ch, Reader &args, OpenFailure &why) {
        return acceptForwarded(ch, args, why);
    });
}

Forwarding::~Forwarding()
{
    conn_.accept("forwarded-tcpip", nullptr);
    for (const Listener &l : listeners_)
        close(l.fd);
    runs_.finish();
}

size_t Forwarding::addStatus(ForwardStatus status, Target target)
{
    const size_t index = status_.size();
    for (size_t kind = 0; kind < runKinds; kind++)
        target.runs.push_back(runs_.add(
            [this, index, kind](size_t count) { logCount(index, static_cast<RunKind>(kind), count); }));
    status_.push_back(std::move(status));
    targets_.push_back(std::move(target));
    return index;
}

void Forwarding::record(size_t index, bool ok, std::string error)
{
    ForwardStatus &s = status_[index];
    s.ok = ok;
    s.error = std::move(error);
    conn_.log(describe(s) + outcome(s));
}

void Forwarding::addLocal(std::string_view bind, uint16_t port, std::string host, uint16_t host_port)
{
    const std::string destination = endpointText(host, host_port);
    listenOn(ForwardKind::local, bind, port, destination, std::move(host), host_port);
}

void Forwarding::addDynamic(std::string_view bind, uint16_t port)
{
    listenOn(ForwardKind::dynamic, bind, port, "", "", 0);
}

void Forwarding::listenOn(ForwardKind kind, std::string_view bind, uint16_t port,
                          const std::string &destination, std::string host, uint16_t host_port)
{
    auto addresses = listenAddresses(bind, acceptAll_);
    if (addresses.empty()) {
        size_t index = addStatus({kind, endpointText(bind, port), destination, std::nullopt, "", port},
                                 {"", host, host_port});
        return record(index, false, "cannot listen on \"" + std::string(bind) + "\"");
    }
    for (const std::string &address : addresses) {
        size_t index = addStatus({kind, endpointText(address, port), destination, std::nullopt, "", port},
                                 {"", host, host_port});
        std::string error;
        int fd = openListener(address, port, error);
        if (fd < 0) {
            record(index, false, error);
            continue;
        }
        // A port chosen by the system is shared by the other family's listener.
        if (port == 0)
            port = localPort(fd);
        status_[index].port = port;
        status_[index].listen = endpointText(address, port);
        listeners_.push_back({fd, index, std::nullopt});
        record(index, true, "");
    }
}

size_t Forwarding::addRemote(std::string bind, uint16_t port, std::string host, uint16_t host_port)
{
    size_t index = addStatus({ForwardKind::remote, endpointText(bind, port), endpointText(host, host_port),
                              std::nullopt, "", port},
                             {bind, host, host_port});
    Bytes args;
    Writer w(args);
    w.string(bind);
    w.u32(port);
    conn_.globalRequest("tcpip-forward", args, [this, index](bool ok, Reader &reply) {
        if (!ok)
            return record(index, false, std::string(serverRefusal));
        ForwardStatus &s = status_[index];
        if (s.port == 0) {
            uint32_t assigned = 0;
            if (std::string problem = assignedPortProblem(reply, assigned); !problem.empty()) {
                // The server listens all the same: it is told to stop, naming the port it
                // granted, or the one asked for (0) when it named none.
                record(index, false, problem);
                return sendCancel(index, assigned);
            }
            s.port = static_cast<uint16_t>(assigned);
            s.listen = endpointText(targets_[index].bind, s.port);
        }
        record(index, true, "");
    });
    return index;
}

void Forwarding::cancelRemote(size_t index)
{
    if (index >= status_.size() || status_[index].kind != ForwardKind::remote || status_[index].cancelled)
        return;
    sendCancel(index, status_[index].port);
}

void Forwarding::sendCancel(size_t index, uint32_t port)
{
    status_[index].cancelled = true;
    Bytes args;
    Writer w(args);
    w.string(targets_[index].bind);
    w.u32(port);
    conn_.globalRequest("cancel-tcpip-forward", args, [this, index](bool ok, Reader &) {
        conn_.log(describe(status_[index]) + (ok ? " cancelled" : ": the server refused to cancel it"));
    });
}

void Forwarding::collect(std::vector<pollfd> &fds)
{
    // New clients wait in the listen queue while the log is behind: each may add lines to it.
    const bool held = conn_.logHeld();
    for (const Listener &l : listeners_)
        fds.push_back({l.pausedUntil || held ? -1 : l.fd, POLLIN, 0});
    relays_.collect(fds);
}

void Forwarding::dispatch(std::span<const pollfd> fds)
{
    size_t n = std::min(listeners_.size(), fds.size());
    for (size_t i = 0; i < n; i++)
        if (fds[i].revents & POLLIN)
            acceptFrom(i);
    relays_.dispatch(fds.subspan(n));
}

std::optional<Millis> Forwarding::nextDeadline() const
{
    std::optional<Millis> next = negotiations_.nextDeadline();
    auto sooner = [&next](std::optional<Millis> at) {
        if (at && (!next || *at < *next))
            next = at;
    };
    for (const Listener &l : listeners_)
        sooner(l.pausedUntil);
    sooner(runs_.nextDeadline());
    return next;
}

void Forwarding::tick()
{
    const Millis now = steadyNow();
    for (Listener &l : listeners_)
        if (l.pausedUntil && *l.pausedUntil <= now)
            l.pausedUntil.reset();
    for (size_t listener : negotiations_.expire(now)) {
        const size_t status = listeners_[listener].status;
        logFirst(status, socksLate,
                 describe(status_[status]) + " closed a client that sent no complete SOCKS request within " +
                     durationText(limits_.negotiationDeadline));
    }
    runs_.tick();
}

void Forwarding::logFirst(size_t status, RunKind kind, const std::string &line)
{
    if (runs_.meet(targets_[status].runs[kind]))
        conn_.log(line);
}

void Forwarding::logSum(size_t status, RunKind kind) { runs_.over(targets_[status].runs[kind]); }

void Forwarding::logCount(size_t status, RunKind kind, size_t count)
{
    const std::string waiting = std::to_string(limits_.negotiationsAtOnce);
    std::string what;
    switch (kind) {
    case channelsFull: what = "connections in all were refused while the channels were full"; break;
    case socksCrowded:
        what = "connections in all were refused while " + waiting + " negotiations waited";
        break;
    case socksLate:
        what = "clients in all were closed for sending no complete SOCKS request within " +
               durationText(limits_.negotiationDeadline);
        break;
    case serverRefused: what = "connections in all were refused by the server"; break;
    case connectFailed: what = "forwarded connections in all failed"; break;
    case runKinds: break;
    }
    conn_.log(describe(status_[status]) + ": " + std::to_string(count) + " " + what);
}

void Forwarding::acceptFrom(size_t listener)
{
    Listener &l = listeners_[listener];
    const bool dynamic = status_[l.status].kind == ForwardKind::dynamic;
    for (int i = 0; i < acceptsPerStep; i++) {
        int fd = accept4(l.fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            return acceptFailed(l, errno);
        if (dynamic && negotiations_.full()) {
            close(fd);
            logFirst(l.status, socksCrowded,
                     describe(status_[l.status]) +
                         " refused a connection: " + std::to_string(limits_.negotiationsAtOnce) +
                         " SOCKS negotiations are waiting already");
            continue;
        }
        SocketRelay &relay = relays_.add(std::make_unique<SocketRelay>(fd, false));
        const Target &t = targets_[l.status];
        if (dynamic) {
            logSum(l.status, socksCrowded);
            startSocks(listener, relay);
        } else if (!openDirect(listener, relay, t.host, t.port)) {
            relay.finishAfterFlush();
        }
    }
}

void Forwarding::acceptFailed(Listener &l, int error)
{
    if (error == EAGAIN || error == EWOULDBLOCK) {
        if (std::exchange(l.starved, false))
            conn_.log(describe(status_[l.status]) + " takes connections again");
        return;
    }
    if (!lacksResources(error))
        return; // that connection's own failure; the next poll takes the others
    l.pausedUntil = steadyNow() + limits_.acceptPause;
    if (!std::exchange(l.starved, true))
        conn_.log(describe(status_[l.status]) +
                  " cannot take connections: " + std::string(std::strerror(error)) + "; trying again every " +
                  durationText(limits_.acceptPause));
}

Channel *Forwarding::openDirect(size_t listener, SocketRelay &relay, const std::string &host, uint16_t port)
{
    auto [from, from_port] = peerAddress(relay.fd());
    Bytes fields;
    Writer w(fields);
    w.string(host);
    w.u32(port);
    w.string(from);
    w.u32(from_port);
    // A refusal is logged before whatever the relay does with it (a SOCKS reply). The host a
    // SOCKS client named is its own text.
    relay.onOpen = [this, listener, destination = endpointText(sanitisePeerText(host, 255), port),
                    answer = std::move(relay.onOpen)](SocketRelay &r, bool ok, const std::string &why) {
        const size_t status = listeners_[listener].status;
        if (ok)
            logSum(status, serverRefused);
        else
            logFirst(status, serverRefused,
                     "Forwarded connection to " + destination + " refused by the server: " + why);
        if (answer)
            answer(r, ok, why);
    };
    Channel *ch = conn_.openChannel("direct-tcpip", fields, &relay);
    relay.attach(ch);
    const size_t status = listeners_[listener].status;
    if (ch)
        logSum(status, channelsFull);
    else if (!conn_.failed())
        logFirst(status, channelsFull,
                 describe(status_[status]) + " refused a connection: " + std::to_string(maxChannels) +
                     " channels are open, the most one connection carries");
    return ch;
}

void Forwarding::startSocks(size_t listener, SocketRelay &relay)
{
    auto socks = std::make_shared<SocksServer>();
    SocksNegotiations::Ticket waiting = negotiations_.begin(relay, listener, steadyNow());
    relay.onPrelude = [this, socks, listener, waiting](SocketRelay &r) mutable {
        Bytes reply;
        SocksServer::Step step = socks->feed(r.prelude(), reply);
        if (!reply.empty())
            r.sendLocal(reply);
        if (step == SocksServer::Step::needMore && r.prelude().size() <= maxPrelude)
            return;
        waiting.reset();
        negotiated(listener);
        r.endPrelude();
        if (step != SocksServer::Step::connect)
            return r.finishAfterFlush();
        r.onOpen = [socks](SocketRelay &rr, bool ok, const std::string &) {
            Bytes answer;
            socks->reply(ok, answer);
            rr.sendLocal(answer);
        };
        if (!openDirect(listener, r, socks->host(), socks->port())) {
            Bytes answer;
            socks->reply(false, answer);
            r.sendLocal(answer);
            r.finishAfterFlush();
        }
    };
}

void Forwarding::negotiated(size_t listener) { logSum(listeners_[listener].status, socksLate); }

ChannelHandler *Forwarding::acceptForwarded(Channel &ch, Reader &args, OpenFailure &why)
{
    std::string_view address, origin;
    uint32_t port = 0, origin_port = 0;
    why = OpenFailure::connectFailed;
    if (!args.text(address, 1024) || !args.u32(port) || !args.text(origin, 1024) || !args.u32(origin_port) ||
        !args.done())
        return nullptr;
    // The rule the server listened for: same port, and the same bind text when several share it.
    // What it forwards all the same, as for a grant refused and cancelled, is refused.
    std::optional<size_t> match;
    for (size_t i = 0; i < status_.size(); i++) {
        const ForwardStatus &s = status_[i];
        if (s.kind != ForwardKind::remote || s.ok != true || s.cancelled || s.port != port)
            continue;
        if (!match || targets_[i].bind == address)
            match = i;
    }
    if (!match) {
        why = OpenFailure::prohibited;
        if (runs_.meet(unaskedRun_))
            conn_.log("Refused a forwarded connection for " +
                      endpointText(sanitisePeerText(address, 256), port) + ", which was not asked for");
        return nullptr;
    }
    const Target &t = targets_[*match];
    std::string error;
    int fd = connectTcp(t.host, t.port, error);
    if (fd < 0) {
        logFirst(*match, connectFailed,
                 "Forwarded connection to " + endpointText(t.host, t.port) + " failed: " + error);
        return nullptr;
    }
    SocketRelay &relay = relays_.add(std::make_unique<SocketRelay>(fd, true));
    relay.attach(&ch);
    return &relay;
}

} // namespace ssh
