/*
 * trelk's bounds on what a peer or the user can make it hold: the locally edited line (4096
 * bytes, then sent as it stands), a proxy's reply head (16 KiB), a Telnet subnegotiation (4096
 * bytes, the rest dropped and never shown as data), the SOCKS5 fields of one length byte (255)
 * and the answers owed to a peer that asks and never reads (its reading then waits), and the
 * login prompt texts that must share one event-channel frame.
 */
#include "support/trelk_harness.h"

#include "helper/helper_exit.h"
#include "helper/event_loop.h"
#include "kit/records/transport_overrides.h"
#include "kit/text/unicode_text.h"
#include "route/ssh_prompts.h"
#include "trelk/line_discipline.h"
#include "route/tcp_connection.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <variant>

namespace {

using trelktest::PeerServer;
using trelktest::processorTicks;
using trelktest::TrelkProcess;

// A line that reaches the bound is sent as it stands, and what follows is edited on in a fresh
// line: nothing typed is dropped, and the bytes reach the peer in the order typed.
TEST(TrelkLimits, AFullEditedLineIsSentAndEditingGoesOn)
{
    const std::string full(4096, 'a');
    const std::string e = "\xc3\xa9", euro = "\xe2\x82\xac"; // two and three UTF-8 bytes
    struct Case {
        const char *name;
        std::string typed;
        std::string sentBeforeReturn; // the full lines, without a line end
        std::string sent; // after Return
        std::string echoed;
    };
    const Case cases[] = {
        {"short", "a", "", "a\r", "a\r\n"},
        {"exactly full, still editable", full + "\x7f", "", full.substr(1) + "\r", full + "\b \b\r\n"},
        {"one past", full + "b", full, full + "b\r", full + "b\r\n"},
        {"several lines' worth", std::string(20000, 'a'), std::string(16384, 'a'),
         std::string(20000, 'a') + "\r", std::string(20000, 'a') + "\r\n"},
        // What was sent cannot be taken back; the fresh line can.
        {"erased after the bound", full + "bc\x7f\x15", full, full + "\r", full + "bc\b \b\b \b\r\n"},
        {"control characters past the bound", full + "\x1b[?6c", full, full + "\x1b[?6c\r",
         full + "^[[?6c\r\n"},
        // A character that straddles the bound goes on the fresh line whole, so erasing it
        // takes it all.
        {"two-byte character at the bound", full.substr(1) + e + "\x7f", full.substr(1),
         full.substr(1) + "\r", full.substr(1) + e + "\b \b\r\n"},
        {"three-byte character at the bound", full.substr(2) + euro + "!", full.substr(2),
         full.substr(2) + euro + "!\r", full.substr(2) + euro + "!\r\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::string sent, echoed;
        trelk::LineDiscipline line([&](std::string_view b) { sent += b; },
                                   [&](std::string_view b) { echoed += b; });
        line.setModes(true, true, "\r");
        line.input(c.typed);
        EXPECT_EQ(sent, c.sentBeforeReturn);
        line.input("\r");
        EXPECT_EQ(sent, c.sent);
        EXPECT_EQ(echoed, c.echoed);
    }
}

// A proxy's reply head, read through a socket pair as trelk reads a proxy's.
std::string readHead(const std::string &reply, std::string &error)
{
    int pair[2];
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    fcntl(pair[0], F_SETFL, O_NONBLOCK);
    EXPECT_EQ(write(pair[1], reply.data(), reply.size()), ssize_t(reply.size()));
    helper::EventLoop loop;
    route::HandshakeStream stream(loop, pair[0]);
    std::string head;
    try {
        head = stream.readUntil("\r\n\r\n", 16384);
    } catch (const helper::FatalError &e) {
        error = e.what();
    }
    close(pair[0]);
    close(pair[1]);
    return head;
}

TEST(TrelkLimits, AProxyReplyHeadIsRefusedPast16KiB)
{
    struct Case {
        std::size_t headBytes; // with its terminator
        bool terminated;
        bool accepted;
    };
    for (const Case c : {Case{64, true, true}, Case{16384, true, true}, Case{16385, true, false},
                         Case{16484, true, false}, Case{65536, false, false}}) {
        SCOPED_TRACE(c.headBytes);
        std::string head = "HTTP/1.1 200 OK\r\nX: ";
        head += std::string(c.headBytes - head.size() - 4, 'x') + (c.terminated ? "\r\n\r\n" : "xxxx");
        std::string error;
        const std::string read = readHead(head + "after", error);
        if (c.accepted) {
            EXPECT_EQ(read, head);
            EXPECT_EQ(error, "");
        } else {
            EXPECT_EQ(read, "");
            EXPECT_EQ(error, "The proxy sent an overlong reply.");
        }
    }
}

bool hasFatalError(const TrelkProcess &trelk, const std::string &sentence)
{
    return trelk.output().find("FATAL ERROR: " + sentence) != std::string::npos;
}

TEST(TrelkLimits, ALongTelnetSubnegotiationIsCutAndNeverShownAsData)
{
    // The server's terminal-type request runs on with 10000 filler bytes before its end.
    PeerServer server("telnet", {"--negotiate", "--long-subnegotiation", "10000"});
    TrelkProcess trelk({"-telnet", "-P", std::to_string(server.port()), "127.0.0.1"});
    EXPECT_EQ(trelk.waitExit(), 0) << trelk.output();
    EXPECT_NE(trelk.output().find("data\rend"), std::string::npos) << trelk.output();
    EXPECT_EQ(trelk.output().find('Z'), std::string::npos);
    auto report = server.report();
    // The request was still answered, from its first 4096 bytes.
    std::vector<std::string> subs = report["subnegotiations"];
    bool answeredType = false;
    for (const auto &sub : subs)
        answeredType = answeredType || sub.rfind("1800", 0) == 0;
    EXPECT_TRUE(answeredType) << report.dump();
}

// A peer floods 30 MB of requests (Rlogin: 200,000 urgent window-size requests) and reads
// nothing. Once what trelk owes it passes the mark, trelk stops reading it, idle, and reads on
// when the peer reads again: every request is then answered, in order, and what was shown and
// typed meanwhile goes through. trelk rests at about 8 MiB and must stay under 24 MiB; unchecked,
// the answers were all queued: 38 MiB resident for the refused option, 128 MiB for the
// window-size toggle, whose answers are larger than the questions.
TEST(TrelkLimits, APeerThatAsksAndNeverReadsIsAnsweredOnceItReads)
{
#ifdef __SANITIZE_ADDRESS__
    constexpr long ceilingKiB = (24 + 320) * 1024; // the sanitizer's shadow and held-back blocks
#else
    constexpr long ceilingKiB = 24 * 1024;
#endif
    const struct {
        const char *flood, *protocol;
        int bytes;
        bool eachAnswered; // urgent bytes that come faster than they are taken are one
    } cases[] = {
        {"refused-option", "-telnet", 30'000'000, true},
        {"window-size-toggle", "-telnet", 30'000'000, true},
        {"terminal-type", "-telnet", 30'000'000, true},
        {"rlogin-window-size", "-rlogin", 200'000, false}, // a segment each
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.flood);
        PeerServer peer("flood", {"--flood", c.flood, "--count", std::to_string(c.bytes)});
        TrelkProcess trelk({c.protocol, "-P", std::to_string(peer.port()), "127.0.0.1"});
        ASSERT_TRUE(trelk.waitForOutput("hello\r\n"));
        ASSERT_TRUE(trelk.waitUntil([&] { return peer.peek().contains("flooded"); }, 60000));
        // While it waits for the peer, trelk sleeps: a loop that polls in vain would spend the
        // peer's whole second of stillness.
        const auto stillFrom = std::chrono::steady_clock::now();
        const long ticksBefore = processorTicks(trelk.pid());
        trelk.type("typed\r");
        ASSERT_TRUE(trelk.waitUntil([&] { return peer.peek().contains("reading"); }, 30000));
        const long spent = processorTicks(trelk.pid()) - ticksBefore;
        const auto still = std::chrono::duration<double>(std::chrono::steady_clock::now() - stillFrom);
        EXPECT_LT(spent, still.count() * sysconf(_SC_CLK_TCK) / 4)
            << spent << " ticks in " << still.count() << " s";

        ASSERT_TRUE(trelk.waitForOutput("after\r\n", 60000)) << trelk.output();
        EXPECT_EQ(trelk.waitExit(60000), 0) << trelk.output();
        auto report = peer.report();
        EXPECT_TRUE(report["typed"]) << report.dump();
        if (c.eachAnswered) {
            EXPECT_EQ(report["answers"], report["asked"]) << report.dump();
        }
        EXPECT_GT(trelk.peakResidentKiB(), 0);
        EXPECT_LT(trelk.peakResidentKiB(), ceilingKiB) << report.dump();
        RecordProperty(std::string(c.flood) + "_peak_resident_kib", std::to_string(trelk.peakResidentKiB()));
    }
}

// Answers the proxy's credential prompt with a user name and a password.
struct Answer {
    std::vector<std::string> answers;
    void operator()(const kit::HelperMessage &message, kit::HelperEventChannel &channel)
    {
        if (auto *request = std::get_if<kit::SSHAuthenticationRequest>(&message.value))
            channel.respond(request->response(std::span<const std::string>(answers)));
    }
};

TrelkProcess::Environment throughSocks5(int port)
{
    kit::ProxyOptions proxy;
    proxy.method = kit::ProxyMethod::socks5;
    proxy.host = "127.0.0.1";
    proxy.port = port;
    proxy.includeLocalhost = true;
    kit::TransportOverrides t;
    t.proxy = proxy;
    return {{"TIDEWELL_TRANSPORT_OPTIONS", *t.encodedValue()}, {"TIDEWELL_NATIVE_AUTH", "1"}};
}

TEST(TrelkLimits, Socks5FieldsOver255BytesAreRefusedBeforeTheyAreSent)
{
    struct Case {
        std::string host, user, password, sentence;
    };
    const std::string ok(255, 'u'), over(256, 'u');
    const Case cases[] = {
        {"localhost", ok, ok, ""},
        {"localhost", over, "pw", "SOCKS5 user names and passwords are limited to 255 bytes."},
        {"localhost", "bob", over, "SOCKS5 user names and passwords are limited to 255 bytes."},
        {std::string(256, 'h'), "bob", "pw", "The host name is too long for a SOCKS5 proxy."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sentence.empty() ? "255 bytes each" : c.sentence);
        PeerServer proxy("socks5", {"--user", c.user, "--password", c.password});
        TrelkProcess trelk({"-raw", "-P", "2222", c.host}, throughSocks5(proxy.port()), true);
        trelk.onMessage = Answer{{c.user, c.password}};
        const std::optional<int> status = trelk.waitExit();
        auto report = proxy.report();
        if (c.sentence.empty()) {
            EXPECT_EQ(status, 0) << trelk.output();
            EXPECT_EQ(report["user"], c.user);
            continue;
        }
        EXPECT_EQ(status, 1);
        EXPECT_TRUE(hasFatalError(trelk, c.sentence)) << trelk.output();
        EXPECT_EQ(report.value("request", std::string()), ""); // no connection request left
        if (c.host.size() <= 255) {
            EXPECT_FALSE(report.contains("user"));
        }
    }
}

// A server's name, instruction and prompts may each be long; together they still reach the
// application as one request frame. Texts shorter than an even share stay whole, the others are
// cut where a character starts, every prompt keeps its beginning and the frame's room is used.
TEST(TrelkLimits, LongPromptTextsShareOneRequestFrame)
{
    const std::string euro = "\xe2\x82\xac";
    auto repeated = [](const std::string &unit, std::size_t bytes) {
        std::string text;
        while (text.size() + unit.size() <= bytes)
            text += unit;
        return text;
    };
    struct Case {
        const char *name;
        std::string instruction;
        std::vector<std::string> prompts;
        bool cut;
    };
    const Case cases[] = {
        {"all fits", "Enter the codes.", {"Code: ", "PIN: "}, false},
        {"one long instruction", repeated("i", 40000), {"Code: ", "PIN: "}, true},
        {"two texts of the limit", repeated(euro, 32766), {repeated("p", 32768)}, true},
        {"sixteen long prompts", "Enter the codes.", std::vector<std::string>(16, repeated(euro, 20000)),
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ssh::PromptRequest request;
        request.kind = ssh::PromptKind::keyboardInteractive;
        request.fromServer = request.toServer = true;
        request.name = "Sign-in";
        request.instruction = c.instruction;
        for (const std::string &text : c.prompts)
            request.prompts.push_back({text, false});
        kit::SSHAuthenticationRequest out =
            route::channelRequest(request, kit::SSHAuthenticationRequest::Scope::destination);
        out.id = 1; // set as it is sent
        common::SecretBytes frame;
        ASSERT_NO_THROW(frame = out.frame());
        const std::size_t payload = frame.size() - kit::helperFrameHeaderSize;
        EXPECT_LE(payload, kit::maximumHelperPayload);
        EXPECT_EQ(kit::SSHAuthenticationRequest::decode(frame.view().subspan(kit::helperFrameHeaderSize)),
                  out);
        EXPECT_EQ(out.name, "Sign-in");
        ASSERT_EQ(out.prompts.size(), c.prompts.size());
        std::vector<std::pair<std::string, std::string>> texts{{c.instruction, out.instruction}};
        for (std::size_t i = 0; i < c.prompts.size(); ++i)
            texts.emplace_back(c.prompts[i], out.prompts[i].text);
        for (const auto &[given, sent] : texts) {
            EXPECT_FALSE(sent.empty());
            EXPECT_TRUE(given.starts_with(sent));
            EXPECT_TRUE(kit::text::isWellFormedUtf8(sent));
        }
        if (c.cut) {
            EXPECT_GE(payload, kit::maximumHelperPayload - 2 * texts.size()); // only character ends left over
        } else {
            for (const auto &[given, sent] : texts)
                EXPECT_EQ(sent, given);
        }
    }
}

} // namespace
