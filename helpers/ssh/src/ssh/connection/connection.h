/*
 * The connection protocol's multiplexer (RFC 4254) above the keying transport: the channel
 * table, channel opening in both directions, global requests with their replies in order, and
 * the peer's global requests answered or refused. Socket-free: the caller passes in service
 * packets (message numbers 80-100) and calls pump() on every loop step, and joins logCounts() to
 * its loop. What the server can set off again and again (channels of types nothing here takes,
 * host-key announcements) is logged once a run, then counted (base/line_runs.h). Sessions,
 * forwarding and the agent relay sit above it; keepalive.cpp adds its timer.
 */
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "ssh/connection/channel.h"
#include "ssh/base/line_runs.h"
#include "ssh/connection/packet_link.h"
#include "ssh/io/poll_source.h"
#include "ssh/wire/messages.h"

namespace ssh {

// More channels than this at once are refused or not opened.
inline constexpr size_t maxChannels = 1024;

class Connection {
public:
    // Decides on a channel the peer opens: return its handler (the channel stays Accepting until
    // the handler confirms or refuses) or nullptr with why set.
    using Acceptor = std::function<ChannelHandler *(Channel &ch, Reader &args, OpenFailure &why)>;
    // The peer's answer to one of our global requests; reply holds a success's data.
    using GlobalReply = std::function<void(bool ok, Reader &reply)>;

    explicit Connection(PacketLink &link);
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    static bool owns(uint8_t message) { return msg::isConnectionMessage(message); }
    // One packet of the connection protocol; a fault ends the connection through the link.
    void handle(ByteView payload);
    // Moves queued channel output along when the link has room again.
    void pump();

    // Opens a channel of a type with its type-specific fields; nullptr when the table is full.
    Channel *openChannel(std::string_view type, ByteView fields, ChannelHandler *handler);
    // Registers (or, with nullptr, removes) the acceptor for one channel type.
    void accept(std::string type, Acceptor acceptor)
    {
        if (acceptor)
            acceptors_[std::move(type)] = std::move(acceptor);
        else
            acceptors_.erase(type);
    }
    // A global request; with a reply handler it asks for a reply.
    void globalRequest(std::string_view name, ByteView args, GlobalReply on_reply = nullptr);

    // `held`, when given, says that whoever reads the lines takes no more for now (the event
    // channel backlogged, or the terminal full): the sources of lines that local clients can set
    // off (the forwarding listeners) then wait. The counts not told yet go to the sink they
    // belong to as it is replaced: the owner ends its sink, with setLog(nullptr), at the session's
    // end while the sink still lives (a connection that goes first tells nothing more).
    void setLog(std::function<void(std::string)> log, std::function<bool()> held = nullptr);
    void log(std::string text) const
    {
        if (log_)
            log_(std::move(text));
    }
    bool logHeld() const { return logHeld_ && logHeld_(); }
    // The timer of the counts of repeated lines, for the owner's loop.
    PollSource &logCounts() { return logCounts_; }
    size_t channelCount() const { return channels_.size(); }
    bool failed() const { return failed_; }

    // Used by Channel.
    void send(SecretBytes payload);
    bool room() const { return !failed_ && link_.room(); }
    PacketLink &link() { return link_; }

private:
    Error dispatch(uint8_t type, Reader &r);
    Error onGlobalRequest(Reader &r);
    Error onGlobalReply(bool ok, Reader &r);
    Error onChannelOpen(Reader &r);
    Error refuseOpen(uint32_t peer_id, OpenFailure why, std::string_view text);
    void reap(uint32_t id);
    void fail(std::string text);

    PacketLink &link_;
    std::map<uint32_t, std::unique_ptr<Channel>> channels_;
    std::map<std::string, Acceptor, std::less<>> acceptors_;
    std::deque<GlobalReply> globalReplies_; // in the order the requests went out
    uint32_t nextId_ = 0;
    std::function<void(std::string)> log_;
    std::function<bool()> logHeld_;
    LineRuns runs_;
    LineRuns::Kind unknownTypeRun_; // channels of types nothing here takes
    LineRuns::Kind hostKeysRun_; // the server's announcements of its host keys
    struct LogCounts final : PollSource {
        explicit LogCounts(LineRuns &runs) : runs(runs) {}
        std::optional<Millis> nextDeadline() const override { return runs.nextDeadline(); }
        void tick() override { runs.tick(); }
        LineRuns &runs;
    } logCounts_{runs_};
    std::string detail_;
    bool failed_ = false;
};

} // namespace ssh
