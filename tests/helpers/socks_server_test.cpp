/*
 * The SOCKS request parser of dynamic forwarding: SOCKS4, SOCKS4a and SOCKS5 CONNECT requests
 * whole and a byte at a time, what follows a request kept for the channel, and the refusals
 * (other commands, address types, no acceptable method, over-long fields) in SOCKS's own terms.
 */
#include <gtest/gtest.h>

#include "ssh/connection/socks_server.h"

namespace {

using ssh::Bytes;
using ssh::SocksServer;
using Step = SocksServer::Step;

Bytes b(const std::string &s) { return Bytes(s.begin(), s.end()); }

struct Case {
    const char *name;
    std::string input;
    Step step;
    std::string reply; // what the parser wrote
    std::string host;
    uint16_t port;
};

const Case kCases[] = {
    {"socks4", std::string("\x04\x01\x00\x50\x0a\x00\x00\x01user\x00", 13), Step::connect, "", "10.0.0.1",
     80},
    {"socks4a", std::string("\x04\x01\x01\xbb\x00\x00\x00\x07\x00", 9) + "example.org" + std::string(1, '\0'),
     Step::connect, "", "example.org", 443},
    {"socks5 ipv4", std::string("\x05\x01\x00\x05\x01\x00\x01\x7f\x00\x00\x01\x00\x16", 13), Step::connect,
     std::string("\x05\x00", 2), "127.0.0.1", 22},
    {"socks5 name", std::string("\x05\x01\x00\x05\x01\x00\x03\x04host\x1f\x90", 14), Step::connect,
     std::string("\x05\x00", 2), "host", 8080},
    {"socks5 ipv6",
     std::string("\x05\x01\x00\x05\x01\x00\x04", 7) + std::string(15, '\0') + "\x01" +
         std::string("\x00\x50", 2),
     Step::connect, std::string("\x05\x00", 2), "::1", 80},
    {"socks4 bind", std::string("\x04\x02\x00\x50\x0a\x00\x00\x01\x00", 9), Step::refused,
     std::string("\x00\x5b\x00\x00\x00\x00\x00\x00", 8), "", 0},
    {"socks4 user id too long", std::string("\x04\x01\x00\x50\x0a\x00\x00\x01", 8) + std::string(300, 'u'),
     Step::refused, std::string("\x00\x5b\x00\x00\x00\x00\x00\x00", 8), "", 0},
    {"socks4a empty name", std::string("\x04\x01\x00\x50\x00\x00\x00\x01\x00\x00", 10), Step::refused,
     std::string("\x00\x5b\x00\x00\x00\x00\x00\x00", 8), "", 0},
    {"socks5 password only", std::string("\x05\x01\x02", 3), Step::refused, std::string("\x05\xff", 2), "",
     0},
    {"socks5 udp associate", std::string("\x05\x01\x00\x05\x03\x00\x01\x7f\x00\x00\x01\x00\x16", 13),
     Step::refused, std::string("\x05\x00\x05\x07\x00\x01\x00\x00\x00\x00\x00\x00", 12), "", 0},
    {"socks5 unknown address type", std::string("\x05\x01\x00\x05\x01\x00\x09", 7), Step::refused,
     std::string("\x05\x00\x05\x08\x00\x01\x00\x00\x00\x00\x00\x00", 12), "", 0},
    {"socks5 name with NUL", std::string("\x05\x01\x00\x05\x01\x00\x03\x02h\x00\x00\x50", 12), Step::refused,
     std::string("\x05\x00\x05\x08\x00\x01\x00\x00\x00\x00\x00\x00", 12), "", 0},
    {"neither version", std::string("\x47\x45\x54\x20", 4), Step::refused, "", "", 0},
};

TEST(SocksServer, RequestsWholeAndByteByByte)
{
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        SocksServer whole;
        Bytes in = b(c.input), out;
        EXPECT_EQ(whole.feed(in, out), c.step);
        EXPECT_EQ(out, b(c.reply));
        if (c.step != Step::connect)
            continue;
        EXPECT_EQ(whole.host(), c.host);
        EXPECT_EQ(whole.port(), c.port);
        EXPECT_TRUE(in.empty());

        SocksServer split;
        Bytes pending, replies;
        Step step = Step::needMore;
        for (char ch : c.input) {
            ASSERT_EQ(step, Step::needMore);
            pending.push_back(static_cast<uint8_t>(ch));
            step = split.feed(pending, replies);
        }
        EXPECT_EQ(step, Step::connect);
        EXPECT_EQ(split.host(), c.host);
        EXPECT_EQ(replies, b(c.reply));
    }
}

TEST(SocksServer, BytesAfterTheRequestStayAndRepliesFollowTheVersion)
{
    SocksServer s5;
    Bytes in = b(std::string("\x05\x01\x00\x05\x01\x00\x01\x7f\x00\x00\x01\x00\x16GET /", 18)), out;
    ASSERT_EQ(s5.feed(in, out), Step::connect);
    EXPECT_EQ(in, b("GET /"));
    out.clear();
    s5.reply(true, out);
    EXPECT_EQ(out, b(std::string("\x05\x00\x00\x01\x00\x00\x00\x00\x00\x00", 10)));
    out.clear();
    s5.reply(false, out);
    EXPECT_EQ(out[1], 1);

    SocksServer s4;
    Bytes in4 = b(std::string("\x04\x01\x00\x50\x0a\x00\x00\x01\x00", 9)), out4;
    ASSERT_EQ(s4.feed(in4, out4), Step::connect);
    s4.reply(true, out4);
    EXPECT_EQ(out4, b(std::string("\x00\x5a\x00\x00\x00\x00\x00\x00", 8)));
}

} // namespace
