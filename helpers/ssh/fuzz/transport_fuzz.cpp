/*
 * The keying transport fed a server's byte stream after its identification line: KEXINIT,
 * key-exchange replies and whatever follows, in the pieces the first byte sizes.
 */
#include <cstddef>
#include <cstdint>

#include "fuzz_input.h"
#include "ssh/transport/transport.h"

using namespace ssh;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    if (size < 1)
        return 0;
    Transport t(TransportConfig{});
    t.start();
    static const std::string_view ident = "SSH-2.0-Fuzz\r\n";
    t.receive(asBytes(ident));
    const size_t piece = size_t{bytes[0]} * 64 + 1;
    for (size_t at = 1; at < size && !t.closed(); at += piece) {
        t.receive(ByteView(bytes + at, std::min(piece, size - at)));
        while (t.inputWaiting())
            t.decodeWaiting();
        while (auto e = t.nextEvent()) {
            if (std::holds_alternative<event::HostKey>(*e))
                t.acceptHostKey();
            if (std::holds_alternative<event::WeakAlgorithms>(*e))
                t.acceptAlgorithms();
        }
    }
    return 0;
}
