/*
 * Key-exchange input: the first byte picks KEXINIT (parsed, then negotiated against our
 * orders) or a key exchange, whose method and host-key algorithm the next two bytes pick; the
 * rest is the server's messages (each a string: type, then body) fed to the driver.
 */
#include <cstddef>
#include <cstdint>

#include "fuzz_input.h"
#include "ssh/kex/kex_driver.h"
#include "ssh/transport/kexinit.h"
#include "ssh/transport/transport.h"

using namespace ssh;

namespace {

constexpr const char *methods[] = {"curve25519-sha256",
                                   "ecdh-sha2-nistp256",
                                   "ecdh-sha2-nistp521",
                                   "diffie-hellman-group14-sha256",
                                   "diffie-hellman-group-exchange-sha256",
                                   "rsa2048-sha256"};
constexpr const char *hostKeys[] = {"ssh-ed25519",
                                    "ecdsa-sha2-nistp256",
                                    "rsa-sha2-256",
                                    "ssh-ed25519-cert-v01@openssh.com",
                                    "rsa-sha2-512-cert-v01@openssh.com",
                                    "ssh-ed448"};

void kexinit(ByteView data)
{
    KexinitLists theirs;
    if (!parseKexinit(data, theirs))
        return;
    TransportConfig c;
    NegotiatedAlgorithms n;
    std::string detail;
    if (negotiate({c.kex, c.hostKey, c.cipher, c.macs, c.compression}, theirs, n, detail) == Error::none)
        fuzz::require(n.kexMethod && n.hostKeyAlg && n.cipherOutAlg && n.cipherInAlg);
}

void exchange(uint8_t method, uint8_t host_key, ByteView messages)
{
    const KexMethod *m = findKex(methods[method % std::size(methods)]);
    const HostKeyAlg *h = findHostKeyAlg(hostKeys[host_key % std::size(hostKeys)]);
    if (!m || !h)
        return;
    KexInputs in{"SSH-2.0-Us", "SSH-2.0-Fuzz", Bytes{20}, Bytes{20}, 2048, 2048, 3072};
    KexDriver d(
        *m, *h, in, [](const SecretBytes &) { return Error::none; }, [](std::string) {});
    if (d.start() != Error::none)
        return;
    bool done = false;
    fuzz::eachString(messages, [&](ByteView message) {
        if (done || message.empty())
            return;
        Reader r(message.subspan(1));
        if (d.handle(message[0], r, done) != Error::none)
            done = true;
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    if (size < 3)
        return 0;
    if (bytes[0] % 2 == 0)
        kexinit(ByteView(bytes + 1, size - 1));
    else
        exchange(bytes[1], bytes[2], ByteView(bytes + 3, size - 3));
    return 0;
}
