/*
 * Telnet as a server of any bytes speaks it: TelnetBackend connects to a server on the loopback
 * interface (the route's loopback_peer.h) that sends the input and closes, and the backend's
 * receive side, option negotiation and subnegotiation answers run on it until the end. The first
 * byte picks active or passive negotiation, the environment reading and what there is to send
 * in it. The terminal never gets more bytes than the server sent, and the answers stay in
 * proportion to it: no request is answered at length or over and over.
 */
#include "../../route/fuzz/loopback_peer.h"

#include "helper/event_client.h"
#include "helper/helper_exit.h"
#include "trelk/telnet_backend.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void require(bool holds)
{
    if (!holds)
        std::abort();
}

class Terminal : public trelk::BackendHost {
public:
    void deliver(std::string_view bytes) override { delivered += bytes.size(); }
    bool terminalFull() const override { return false; }
    void ended(int) override { done = true; }
    void lineModesChanged() override {}
    void backendWritable() override {}

    std::size_t delivered = 0;
    bool done = false;
};

route::SessionSettings settingsFor(std::uint8_t choice, int port)
{
    route::SessionSettings settings;
    settings.protocol = helper::Protocol::telnet;
    settings.host = "127.0.0.1";
    settings.port = port;
    settings.telnetPassive = choice & 1;
    settings.telnetRFCEnvironment = (choice >> 1) & 1;
    settings.terminalType = "xterm";
    settings.terminalSpeed = "38400,38400";
    if ((choice >> 2) & 1)
        settings.user = "me";
    if ((choice >> 3) & 1)
        settings.environment = {{"LANG", "C.UTF-8"}, {"ODD\x01", "\x02\x03"}};
    return settings;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *bytes, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::string stream(reinterpret_cast<const char *>(bytes) + 1, size - 1);
    helper::EventLoop loop;
    helper::EventClient events(loop, std::nullopt, {});
    fuzz::LoopbackPeer server(loop, {stream});
    const route::SessionSettings settings = settingsFor(bytes[0], server.port());
    const trelk::SshSessionOptions unused;
    Terminal terminal;
    try {
        trelk::TelnetBackend backend({loop, events, settings, unused, terminal});
        backend.start();
        loop.runUntil([&] { return terminal.done; });
    } catch (const helper::FatalError &) {
        return 0;
    }
    require(terminal.delivered <= stream.size());
    // Our offers and the window size, then for each request at most the longest answer.
    require(server.received().size() <= 64 + 16 * stream.size());
    return 0;
}
