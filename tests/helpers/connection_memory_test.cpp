/*
 * The connection layer driven in memory by a scripted server: channel windows and packet sizes
 * both ways, the peer's window and data faults that end the connection, EOF and close in every
 * order, global requests and their replies in order, channels the server opens (unknown types
 * and forwarded connections nobody asked for refused), session requests and keepalives.
 */
#include <gtest/gtest.h>

#include <array>

#include "ssh/base/bytes.h"
#include "ssh/connection/connection.h"
#include "ssh/connection/forwarding.h"
#include "ssh/connection/keepalive.h"
#include "ssh/connection/session_channel.h"
#include "ssh/wire/messages.h"

namespace {

using namespace ssh;

class FakeLink final : public PacketLink {
public:
    Error send(SecretBytes p) override
    {
        if (refuse != Error::none)
            return refuse;
        sent.push_back(Bytes(p.data(), p.data() + p.size()));
        return Error::none;
    }
    bool room() const override { return has_room; }
    Error sendIgnore(size_t) override
    {
        ignores++;
        return Error::none;
    }
    void fail(std::string_view text) override { failure = std::string(text); }

    // The sent packets of one message type, and forgets all.
    std::vector<Bytes> take(uint8_t type)
    {
        std::vector<Bytes> out;
        for (auto &p : sent)
            if (p[0] == type)
                out.push_back(p);
        sent.clear();
        return out;
    }

    std::vector<Bytes> sent;
    bool has_room = true;
    Error refuse = Error::none; // what send() answers instead of taking the packet
    int ignores = 0;
    std::string failure;
};

struct Recorder : ChannelHandler {
    void onOpenResult(Channel &, bool ok, const std::string &why) override { opened = ok, open_why = why; }
    void onData(Channel &ch, ByteView d, uint32_t) override
    {
        data.append(asText(d));
        if (auto_consume)
            ch.consumed(d.size());
    }
    void onEof(Channel &) override { eofs++; }
    void onReply(Channel &, bool ok) override { replies.push_back(ok); }
    void onClosed(Channel &) override { closed++; }
    std::optional<bool> opened;
    std::string open_why, data;
    int eofs = 0, closed = 0;
    std::vector<bool> replies;
    bool auto_consume = true;
};

// A server message: type, then fields written by body.
template <class F>
Bytes msg(uint8_t type, F body)
{
    Bytes m;
    Writer w(m);
    w.u8(type);
    body(w);
    return m;
}
Bytes msg(uint8_t type)
{
    return msg(type, [](Writer &) {});
}

constexpr uint32_t kPeer = 77;

struct Fixture {
    FakeLink link;
    Connection conn{link};
    Recorder rec;
    Channel *ch = nullptr;

    // Opens a channel and confirms it with the given window and packet size.
    void open(uint32_t window, uint32_t max_packet)
    {
        ch = conn.openChannel("session", {}, &rec);
        conn.handle(msg(msg::channelOpenConfirmation, [&](Writer &w) {
            w.u32(ch->id());
            w.u32(kPeer);
            w.u32(window);
            w.u32(max_packet);
        }));
        link.sent.clear();
    }
    void peer(uint8_t type)
    {
        conn.handle(msg(type, [&](Writer &w) { w.u32(0); }));
    }
    void data(size_t n)
    {
        conn.handle(msg(msg::channelData, [&](Writer &w) {
            w.u32(0);
            w.string(std::string(n, 'd'));
        }));
    }
    void adjust(uint32_t n)
    {
        conn.handle(msg(msg::channelWindowAdjust, [&](Writer &w) {
            w.u32(0);
            w.u32(n);
        }));
    }
};

size_t dataLength(const Bytes &packet) { return packet.size() - 9; } // type, recipient, length

TEST(ConnectionMemory, OutputFollowsThePeersWindowAndPacketSize)
{
    Fixture f;
    f.open(100, 40);
    f.ch->write(asBytes(std::string(250, 'x')));
    auto sent = f.link.take(msg::channelData);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(dataLength(sent[0]), 40u);
    EXPECT_EQ(dataLength(sent[2]), 20u);
    EXPECT_EQ(f.ch->queued(), 150u);

    // EOF waits behind queued data.
    f.ch->sendEof();
    EXPECT_TRUE(f.link.take(msg::channelEof).empty());
    f.adjust(1000);
    sent = f.link.sent;
    ASSERT_EQ(sent.size(), 5u); // 40, 40, 40, 30, then EOF
    EXPECT_EQ(dataLength(sent[3]), 30u);
    EXPECT_EQ(sent[4][0], msg::channelEof);
    EXPECT_EQ(f.ch->queued(), 0u);

    // Without room on the link nothing moves until the loop pumps again.
    Fixture g;
    g.open(1000, 100);
    g.link.has_room = false;
    g.ch->write(asBytes(std::string(50, 'y')));
    EXPECT_TRUE(g.link.sent.empty());
    g.link.has_room = true;
    g.conn.pump();
    EXPECT_EQ(g.link.take(msg::channelData).size(), 1u);
}

TEST(ConnectionMemory, WindowIsGivenBackOnlyAsDataIsConsumed)
{
    Fixture f;
    f.open(100, 100);
    f.rec.auto_consume = false;
    f.data(channelMaxPacket);
    for (int i = 0; i < 31; i++)
        f.data(channelMaxPacket); // 1 MiB: half the window
    EXPECT_TRUE(f.link.take(msg::channelWindowAdjust).empty());
    f.ch->consumed(channelWindow / 2);
    auto adj = f.link.take(msg::channelWindowAdjust);
    ASSERT_EQ(adj.size(), 1u);
    Reader r(adj[0]);
    uint8_t t;
    uint32_t to, add;
    r.u8(t), r.u32(to), r.u32(add);
    EXPECT_EQ(to, kPeer);
    EXPECT_EQ(add, channelWindow / 2);
    EXPECT_TRUE(f.link.failure.empty());
}

TEST(ConnectionMemory, AWindowAdjustTheLinkRefusesEndsTheConnection)
{
    // Lost, the adjustment would leave the server waiting for window space for good.
    Fixture f;
    f.open(100, 100);
    f.rec.auto_consume = false;
    for (int i = 0; i < 32; i++)
        f.data(channelMaxPacket);
    f.link.refuse = Error::busy;
    f.ch->consumed(channelWindow / 2);
    EXPECT_TRUE(f.conn.failed());
    EXPECT_NE(f.link.failure.find("Cannot send a connection-protocol message"), std::string::npos)
        << f.link.failure;
}

TEST(ConnectionMemory, PeerFaultsEndTheConnection)
{
    struct Case {
        const char *name;
        std::function<void(Fixture &)> act;
    } cases[] = {
        {"data beyond the window",
         [](Fixture &f) {
             f.rec.auto_consume = false;
             for (int i = 0; i < 65; i++)
                 f.data(channelMaxPacket);
         }},
        {"data beyond the packet size", [](Fixture &f) { f.data(channelMaxPacket + 1); }},
        {"window adjust past 2^32-1", [](Fixture &f) { f.adjust(UINT32_MAX); }},
        {"data after EOF",
         [](Fixture &f) {
             f.peer(msg::channelEof);
             f.data(1);
         }},
        {"second close",
         [](Fixture &f) {
             f.ch->close();
             f.peer(msg::channelClose);
             f.conn.handle(msg(msg::channelClose, [](Writer &w) { w.u32(0); }));
         }},
        {"unknown channel",
         [](Fixture &f) {
             f.conn.handle(msg(msg::channelData, [](Writer &w) { w.u32(9), w.string("x"); }));
         }},
        {"reply nobody asked for", [](Fixture &f) { f.peer(msg::channelSuccess); }},
        {"global reply nobody asked for", [](Fixture &f) { f.conn.handle(msg(msg::requestSuccess)); }},
        {"trailing bytes",
         [](Fixture &f) { f.conn.handle(msg(msg::channelEof, [](Writer &w) { w.u32(0), w.u8(1); })); }},
        {"confirming an open channel",
         [](Fixture &f) {
             f.conn.handle(msg(msg::channelOpenConfirmation,
                               [](Writer &w) { w.u32(0), w.u32(1), w.u32(1), w.u32(1); }));
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.open(1000, 1000);
        c.act(f);
        EXPECT_FALSE(f.link.failure.empty());
        EXPECT_TRUE(f.conn.failed());
    }
}

TEST(ConnectionMemory, EofAndCloseInEveryOrder)
{
    // Ours first: EOF, the peer's EOF, our close; the channel ends with the peer's close.
    Fixture a;
    a.open(1000, 1000);
    a.ch->sendEof();
    a.ch->sendEof();
    EXPECT_EQ(a.link.take(msg::channelEof).size(), 1u);
    a.peer(msg::channelEof);
    EXPECT_EQ(a.rec.eofs, 1);
    a.ch->close();
    EXPECT_EQ(a.link.take(msg::channelClose).size(), 1u);
    EXPECT_EQ(a.rec.closed, 0);
    a.peer(msg::channelClose);
    EXPECT_EQ(a.rec.closed, 1);
    EXPECT_EQ(a.conn.channelCount(), 0u);

    // The peer's close first: ours answers at once and drops what could not be sent.
    Fixture b;
    b.open(10, 1000);
    b.ch->write(asBytes(std::string(50, 'x')));
    b.link.sent.clear();
    b.peer(msg::channelClose);
    auto sent = b.link.sent;
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][0], msg::channelClose);
    EXPECT_EQ(b.rec.closed, 1);

    // A close asked for while opening goes out once the open is confirmed.
    Fixture c;
    c.ch = c.conn.openChannel("session", {}, &c.rec);
    c.ch->close();
    EXPECT_TRUE(c.link.take(msg::channelClose).empty());
    c.conn.handle(
        msg(msg::channelOpenConfirmation, [&](Writer &w) { w.u32(0), w.u32(kPeer), w.u32(0), w.u32(10); }));
    EXPECT_EQ(c.link.take(msg::channelClose).size(), 1u);

    // An open failure ends the channel with the peer's reason, sanitised.
    Fixture d;
    d.ch = d.conn.openChannel("direct-tcpip", {}, &d.rec);
    d.conn.handle(msg(msg::channelOpenFailure,
                      [](Writer &w) { w.u32(0), w.u32(2), w.string("no\x1b[2J route"), w.string(""); }));
    EXPECT_EQ(d.rec.opened, false);
    EXPECT_EQ(d.rec.open_why, "no?[2J route");
    EXPECT_EQ(d.conn.channelCount(), 0u);

    // A detached owner hears nothing more; the channel still closes properly.
    Fixture e;
    e.open(1000, 1000);
    e.ch->detach();
    EXPECT_EQ(e.link.take(msg::channelClose).size(), 1u);
    e.data(5);
    e.peer(msg::channelClose);
    EXPECT_EQ(e.rec.data, "");
    EXPECT_EQ(e.rec.closed, 0);
    EXPECT_EQ(e.conn.channelCount(), 0u);

    // Owners that outlive the connection hear that their channel went with it.
    Recorder owner;
    {
        FakeLink link;
        Connection conn(link);
        conn.openChannel("session", {}, &owner);
    }
    EXPECT_EQ(owner.closed, 1);
}

TEST(ConnectionMemory, GlobalRequestsAndServerOpenedChannels)
{
    FakeLink link;
    Connection conn(link);
    std::vector<std::string> replies;
    Bytes none;
    conn.globalRequest("first", none, [&](bool ok, Reader &r) {
        uint32_t port = 0;
        replies.push_back(std::string(ok ? "ok " : "no ") + (r.u32(port) ? std::to_string(port) : "-"));
    });
    conn.globalRequest("second", none, [&](bool ok, Reader &) { replies.push_back(ok ? "ok" : "no"); });
    conn.handle(msg(msg::requestSuccess, [](Writer &w) { w.u32(4242); }));
    conn.handle(msg(msg::requestFailure));
    EXPECT_EQ(replies, (std::vector<std::string>{"ok 4242", "no"}));

    // The server's requests are refused when it wants a reply; host keys are noted.
    link.sent.clear();
    conn.handle(
        msg(msg::globalRequest, [](Writer &w) { w.string("keepalive@openssh.com"), w.boolean(true); }));
    conn.handle(msg(msg::globalRequest, [](Writer &w) {
        w.string("hostkeys-00@openssh.com"), w.boolean(false), w.string("blob1"), w.string("blob2");
    }));
    EXPECT_EQ(link.take(msg::requestFailure).size(), 1u);
    std::vector<std::string> logs;
    conn.setLog([&](std::string s) { logs.push_back(s); });
    conn.handle(msg(msg::globalRequest,
                    [](Writer &w) { w.string("hostkeys-00@openssh.com"), w.boolean(false), w.string("k"); }));
    EXPECT_EQ(logs, (std::vector<std::string>{"Server offered 1 host key (not used)"}));
    // Announced again and again: counted, the count told to the sink it belongs to as that is
    // replaced, and nothing told by a connection that goes first.
    auto announce = [](Connection &to) {
        to.handle(msg(msg::globalRequest, [](Writer &w) {
            w.string("hostkeys-00@openssh.com"), w.boolean(false), w.string("k");
        }));
    };
    announce(conn);
    announce(conn);
    conn.setLog(nullptr);
    EXPECT_EQ(logs.back(), "The server offered its host keys 3 times in all (not used)");
    std::vector<std::string> told;
    {
        FakeLink other;
        Connection first(other);
        first.setLog([&](std::string s) { told.push_back(s); });
        announce(first);
        announce(first);
    }
    EXPECT_EQ(told, (std::vector<std::string>{"Server offered 1 host key (not used)"}));
    // Two keys or more are told so.
    {
        FakeLink other;
        Connection two(other);
        told.clear();
        two.setLog([&](std::string s) { told.push_back(s); });
        two.handle(msg(msg::globalRequest, [](Writer &w) {
            w.string("hostkeys-00@openssh.com"), w.boolean(false), w.string("k1"), w.string("k2");
        }));
        EXPECT_EQ(told, (std::vector<std::string>{"Server offered 2 host keys (not used)"}));
    }

    // Channel types nobody accepts, and forwarded connections for ports never asked for.
    auto open = [&](const char *type, uint32_t port) {
        conn.handle(msg(msg::channelOpen, [&](Writer &w) {
            w.string(type), w.u32(5), w.u32(1000), w.u32(1000);
            w.string("127.0.0.1"), w.u32(port), w.string("10.0.0.1"), w.u32(5555);
        }));
        auto refusals = link.take(msg::channelOpenFailure);
        if (refusals.size() != 1)
            return 0u;
        Reader r(refusals[0]);
        uint8_t t;
        uint32_t to, reason = 0;
        r.u8(t), r.u32(to), r.u32(reason);
        return reason;
    };
    EXPECT_EQ(open("x11", 0), 3u);
    Forwarding fwd(conn);
    EXPECT_EQ(open("forwarded-tcpip", 8022), 1u);
    // A rule the server refused does not admit connections either.
    size_t rule = fwd.addRemote("127.0.0.1", 8022, "127.0.0.1", 22);
    conn.handle(msg(msg::requestFailure));
    EXPECT_EQ(fwd.status()[rule].ok, false);
    EXPECT_EQ(open("forwarded-tcpip", 8022), 1u);
    EXPECT_EQ(conn.channelCount(), 0u);
    EXPECT_TRUE(link.failure.empty());
}

TEST(ConnectionMemory, SessionRequestsAndReports)
{
    FakeLink link;
    Connection conn(link);
    SessionSpec spec;
    spec.start = SessionSpec::Start::exec;
    spec.command = "true";
    spec.pty = PtyRequest{"vt100", 100, 30, 0, 0, {{53, 0}, {200, 1}, {128, 38400}}};
    spec.env = {{"LANG", "C"}};
    spec.forwardAgent = true;
    std::optional<bool> started;
    SessionChannel s(conn, spec, {nullptr, [&](bool ok) { started = ok; }, nullptr, nullptr});
    conn.handle(msg(msg::channelOpenConfirmation,
                    [&](Writer &w) { w.u32(0), w.u32(kPeer), w.u32(1000), w.u32(1000); }));
    std::vector<std::string> types;
    for (const Bytes &p : link.take(msg::channelRequest)) {
        Reader r(p);
        uint8_t t;
        uint32_t to;
        std::string_view type;
        r.u8(t), r.u32(to), r.text(type);
        types.emplace_back(type);
    }
    EXPECT_EQ(types, (std::vector<std::string>{"auth-agent-req@openssh.com", "pty-req", "env", "exec"}));
    // The undefined opcode 200 is left out of the modes; TTY_OP_END closes them.
    EXPECT_EQ(encodeTerminalModes(spec.pty->modes), (Bytes{53, 0, 0, 0, 0, 128, 0, 0, 0x96, 0, 0}));

    // Replies in order: agent refused, pty granted, exec granted.
    auto peer = [&](uint8_t type) { conn.handle(msg(type, [](Writer &w) { w.u32(0); })); };
    peer(msg::channelFailure);
    peer(msg::channelSuccess);
    EXPECT_FALSE(started);
    peer(msg::channelSuccess);
    EXPECT_EQ(started, true);
    EXPECT_EQ(s.refusals(), (std::vector<std::string>{"Agent forwarding refused"}));

    auto request = [&](const char *type, bool want_reply, std::function<void(Writer &)> body) {
        conn.handle(msg(msg::channelRequest, [&](Writer &w) {
            w.u32(0), w.string(type), w.boolean(want_reply);
            body(w);
        }));
    };
    request("exit-signal", false,
            [](Writer &w) { w.string("SEGV"), w.boolean(true), w.string("bad\nthing"), w.string(""); });
    ASSERT_TRUE(s.exitSignal());
    EXPECT_EQ(s.exitSignal()->name, "SEGV");
    EXPECT_TRUE(s.exitSignal()->coreDumped);
    EXPECT_EQ(s.exitSignal()->message, "bad?thing");
    link.sent.clear();
    request("keepalive@openssh.com", true, [](Writer &) {});
    request("exit-status", true, [](Writer &w) { w.u32(7), w.u8(0); }); // trailing byte: refused
    request("exit-status", true, [](Writer &w) { w.u32(7); });
    ASSERT_EQ(link.sent.size(), 3u);
    EXPECT_EQ(link.sent[0][0], msg::channelFailure);
    EXPECT_EQ(link.sent[1][0], msg::channelFailure);
    EXPECT_EQ(link.sent[2][0], msg::channelSuccess);
    EXPECT_EQ(s.exitStatus(), 7u);

    link.sent.clear();
    s.signal("INT");
    s.windowChange(120, 40);
    s.sendBreak(250);
    ASSERT_EQ(link.sent.size(), 3u);
    auto args = [&](size_t i) {
        Reader r(link.sent[i]);
        uint8_t t;
        uint32_t to;
        std::string_view type;
        bool want = false;
        ByteView rest;
        r.u8(t), r.u32(to), r.text(type), r.boolean(want), r.raw(r.remaining(), rest);
        return std::string(type) + (want ? "?" : "") + ":" + std::string(asText(rest));
    };
    EXPECT_EQ(args(0), std::string("signal:\0\0\0\x03INT", 14));
    EXPECT_EQ(args(1), std::string("window-change:\0\0\0\x78\0\0\0\x28\0\0\0\0\0\0\0\0", 30));
    EXPECT_EQ(args(2), std::string("break?:\0\0\0\xfa", 11));
}

// A window changed while the server has not yet confirmed the session channel is not lost: the
// pty request sent on confirmation carries the newest size, and no window-change goes ahead of it.
TEST(ConnectionMemory, AWindowChangedWhileTheChannelOpensShapesItsPtyRequest)
{
    struct Case {
        const char *name;
        std::vector<std::array<uint32_t, 4>> changes;
        std::array<uint32_t, 4> asked;
    };
    const Case cases[] = {
        {"no change", {}, {80, 24, 0, 0}},
        {"one change", {{132, 43, 0, 0}}, {132, 43, 0, 0}},
        {"the last of several", {{100, 30, 800, 600}, {120, 40, 960, 800}}, {120, 40, 960, 800}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeLink link;
        Connection conn(link);
        SessionSpec spec;
        spec.pty = PtyRequest{};
        SessionChannel s(conn, spec, {nullptr, nullptr, nullptr, nullptr});
        for (const auto &[columns, rows, width, height] : c.changes)
            s.windowChange(columns, rows, width, height);
        EXPECT_TRUE(link.take(msg::channelRequest).empty());
        conn.handle(msg(msg::channelOpenConfirmation,
                        [&](Writer &w) { w.u32(0), w.u32(kPeer), w.u32(1000), w.u32(1000); }));
        std::vector<Bytes> requests = link.take(msg::channelRequest);
        ASSERT_FALSE(requests.empty());
        Reader r(requests.front());
        uint8_t t;
        uint32_t to;
        std::string_view type, term;
        bool want = false;
        std::array<uint32_t, 4> asked{};
        r.u8(t), r.u32(to), r.text(type), r.boolean(want), r.text(term);
        for (uint32_t &value : asked)
            r.u32(value);
        EXPECT_EQ(type, "pty-req");
        EXPECT_EQ(asked, c.asked);
    }
}

TEST(ConnectionMemory, KeepalivesAtTheInterval)
{
    FakeLink link;
    Connection conn(link);
    Millis now{1000};
    Keepalive ka(conn, Millis(30000), KeepaliveKind::globalRequest, [&] { return now; });
    EXPECT_EQ(ka.nextDeadline(), Millis(31000));
    ka.tick();
    EXPECT_TRUE(link.sent.empty());
    now = Millis(31000);
    ka.tick();
    EXPECT_EQ(link.take(msg::globalRequest).size(), 1u);
    EXPECT_EQ(ka.unanswered(), 1u);
    conn.handle(msg(msg::requestFailure)); // the answer servers give
    EXPECT_EQ(ka.unanswered(), 0u);
    EXPECT_TRUE(link.failure.empty());

    Keepalive ignore(conn, Millis(10), KeepaliveKind::ignore, [&] { return now; });
    now += Millis(10);
    ignore.tick();
    EXPECT_EQ(link.ignores, 1);

    // While output waits unsent the link is not idle: none of either kind piles up behind it,
    // and they come again at the interval once it drained.
    link.has_room = false;
    now += Millis(30000);
    ka.tick();
    ignore.tick();
    EXPECT_TRUE(link.sent.empty());
    EXPECT_EQ(link.ignores, 1);
    EXPECT_EQ(ka.unanswered(), 0u);
    link.has_room = true;
    now += Millis(30000);
    ka.tick();
    ignore.tick();
    EXPECT_EQ(link.take(msg::globalRequest).size(), 1u);
    EXPECT_EQ(link.ignores, 2);
    Keepalive off(conn, Millis(0), KeepaliveKind::ignore, [&] { return now; });
    EXPECT_FALSE(off.nextDeadline());
}

} // namespace
