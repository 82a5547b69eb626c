/*
 * The connection layer: a session channel opened with a pseudo-terminal, then the server's
 * messages (each a string: type, then body) handed to the connection with a pump after each,
 * over a link that takes everything; the first byte decides whether the link has room and
 * whether output is held back.
 */
#include <cstddef>
#include <cstdint>

#include "fuzz_input.h"
#include "ssh/connection/connection.h"
#include "ssh/connection/session_channel.h"

using namespace ssh;

namespace {

class Link final : public PacketLink {
public:
    explicit Link(bool room) : room_(room) {}
    Error send(SecretBytes) override { return failed_ ? Error::connectionLost : Error::none; }
    bool room() const override { return room_; }
    Error sendIgnore(size_t) override { return Error::none; }
    void fail(std::string_view) override { failed_ = true; }

private:
    bool room_, failed_ = false;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    if (size < 1)
        return 0;
    Link link(bytes[0] & 1);
    auto conn = std::make_unique<Connection>(link);
    SessionSpec spec;
    spec.pty = PtyRequest{};
    spec.holdWindow = bytes[0] & 2;
    size_t output = 0;
    SessionChannel session(*conn, spec,
                           {[&](ByteView d, bool) { output += d.size(); }, nullptr, nullptr, nullptr});
    fuzz::eachString(ByteView(bytes + 1, size - 1), [&](ByteView payload) {
        if (conn->failed())
            return;
        conn->handle(payload);
        conn->pump();
        if (bytes[0] & 4)
            session.write(asBytes("typed"));
        if (spec.holdWindow)
            session.consumed(output), output = 0;
    });
    return 0;
}
