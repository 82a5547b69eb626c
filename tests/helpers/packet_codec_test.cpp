/*
 * The binary packet protocol in memory: every cipher and MAC seals and opens a run of packets
 * with a matching peer codec, tampering is refused, hostile lengths are refused (after a full
 * packet's worth of bytes for CBC without encrypt-then-MAC), and compression is bounded.
 */
#include <gtest/gtest.h>

#include "ssh/base/bytes.h"
#include "ssh/crypto/algorithms.h"
#include "ssh/crypto/openssl.h"
#include "ssh/transport/packet_codec.h"

namespace {

using namespace ssh;

DirectionKeys keysFor(const CipherAlg &c, const MacAlg *m, uint8_t seed)
{
    DirectionKeys k{SecretBytes(c.ivLen), SecretBytes(c.keyLen), SecretBytes(m ? m->keyLen : 0)};
    for (size_t i = 0; i < k.key.size(); i++)
        k.key[i] = static_cast<uint8_t>(seed + i);
    for (size_t i = 0; i < k.iv.size(); i++)
        k.iv[i] = static_cast<uint8_t>(seed * 3 + i);
    for (size_t i = 0; i < k.macKey.size(); i++)
        k.macKey[i] = static_cast<uint8_t>(seed * 7 + i);
    return k;
}

struct Pair {
    PacketCodec sender, receiver;
    Pair(const CipherAlg &c, const MacAlg *m)
    {
        auto k = keysFor(c, m, 9);
        sender.setOutbound(makeProtection(c, m, true, k), false);
        receiver.setInbound(makeProtection(c, m, false, k), false);
    }
};

SecretBytes payloadOf(size_t n, uint8_t first = 94)
{
    SecretBytes p(n);
    p[0] = first;
    for (size_t i = 1; i < n; i++)
        p[i] = static_cast<uint8_t>(i * 31);
    return p;
}

// Sends payloads of awkward sizes and checks each one comes back, fed in small pieces.
void roundTrip(Pair &pair, const std::string &what)
{
    Bytes wire;
    std::vector<size_t> sizes = {1, 2, 15, 16, 17, 255, 4096, 32768, 100000};
    for (size_t n : sizes)
        ASSERT_EQ(pair.sender.send(payloadOf(n).view(), wire), Error::none) << what;
    for (size_t i = 0; i < wire.size(); i += 997)
        pair.receiver.feed(ByteView(wire).subspan(i, std::min<size_t>(997, wire.size() - i)));
    for (size_t n : sizes) {
        SecretBytes got;
        Error err = Error::none;
        ASSERT_EQ(pair.receiver.next(got, err), PacketCodec::Status::packet) << what << " size " << n;
        ASSERT_EQ(got.size(), n) << what;
        EXPECT_TRUE(equalConstantTime(got.view(), payloadOf(n).view())) << what;
    }
    SecretBytes none;
    Error err = Error::none;
    EXPECT_EQ(pair.receiver.next(none, err), PacketCodec::Status::needMore) << what;
}

TEST(PacketCodec, EveryCipherRoundTrips)
{
    const MacAlg *mac = findMac("hmac-sha2-256");
    for (const auto &c : cipherTable()) {
        const CipherAlg *usable = findCipher(c.name);
        ASSERT_NE(usable, nullptr) << c.name << " missing from libcrypto";
        Pair pair(c, c.kind == CipherKind::classic ? mac : nullptr);
        roundTrip(pair, std::string(c.name));
    }
}

TEST(PacketCodec, EveryMacRoundTripsAndRefusesTampering)
{
    for (const char *cipher : {"aes128-ctr", "aes128-cbc"}) {
        for (const auto &m : macTable()) {
            const std::string what = std::string(cipher) + "/" + std::string(m.name);
            {
                Pair pair(*findCipher(cipher), &m);
                roundTrip(pair, what);
            }
            Pair pair(*findCipher(cipher), &m);
            Bytes wire;
            ASSERT_EQ(pair.sender.send(payloadOf(100).view(), wire), Error::none);
            wire[wire.size() - 1] ^= 1; // last tag byte
            pair.receiver.feed(wire);
            pair.receiver.feed(Bytes(maxPacket, 0)); // a CBC failure is only reported after this
            SecretBytes got;
            Error err = Error::none;
            EXPECT_EQ(pair.receiver.next(got, err), PacketCodec::Status::failed) << what;
            EXPECT_EQ(err, Error::macFailure) << what;
        }
    }
}

TEST(PacketCodec, AeadTagsRefuseTampering)
{
    for (const char *cipher : {"chacha20-poly1305@openssh.com", "aes256-gcm@openssh.com"}) {
        for (size_t flip : {size_t{0}, size_t{6}}) { // the (encrypted) length and the body
            Pair pair(*findCipher(cipher), nullptr);
            Bytes wire;
            ASSERT_EQ(pair.sender.send(payloadOf(64).view(), wire), Error::none);
            wire[flip] ^= 0x01;
            pair.receiver.feed(wire);
            pair.receiver.feed(Bytes(64, 0));
            SecretBytes got;
            Error err = Error::none;
            auto status = pair.receiver.next(got, err);
            EXPECT_EQ(status, PacketCodec::Status::failed) << cipher << " flip " << flip;
        }
    }
}

TEST(PacketCodec, RefusesLengthsBeyondTheLimit)
{
    PacketCodec plain;
    Bytes wire;
    Writer w(wire);
    w.u32(maxPacket + 4);
    w.raw(Bytes(12, 0));
    plain.feed(wire);
    SecretBytes got;
    Error err = Error::none;
    EXPECT_EQ(plain.next(got, err), PacketCodec::Status::failed);
    EXPECT_EQ(err, Error::packetTooLarge);

    PacketCodec small;
    Bytes tiny;
    Writer t(tiny);
    t.u32(4); // no room for padding
    t.raw(Bytes(4, 4));
    small.feed(tiny);
    EXPECT_EQ(small.next(got, err), PacketCodec::Status::failed);
    EXPECT_EQ(err, Error::protocol);
}

TEST(PacketCodec, CbcLengthFailureWaitsForAFullPacket)
{
    const CipherAlg &cbc = *findCipher("aes128-cbc");
    const MacAlg *mac = findMac("hmac-sha1");
    auto k = keysFor(cbc, mac, 3);
    PacketCodec receiver;
    receiver.setInbound(makeProtection(cbc, mac, false, k), false);
    receiver.feed(Bytes(16, 0xAB)); // decrypts to a random, almost surely invalid, length
    SecretBytes got;
    Error err = Error::none;
    EXPECT_EQ(receiver.next(got, err), PacketCodec::Status::needMore);
    EXPECT_NE(receiver.concealedError(), Error::none);
    receiver.feed(Bytes(maxPacket - 17, 0));
    EXPECT_EQ(receiver.next(got, err), PacketCodec::Status::needMore);
    receiver.feed(Bytes(1, 0));
    EXPECT_EQ(receiver.next(got, err), PacketCodec::Status::failed);
    // Reported as the MAC failure, as a bad MAC is: the disconnect's text must not tell them apart.
    EXPECT_EQ(err, Error::macFailure);
    EXPECT_EQ(receiver.concealedError(), Error::macFailure);
}

TEST(PacketCodec, CompressionRoundTripsAndIsBounded)
{
    PacketCodec a, b;
    ASSERT_TRUE(a.setOutboundCompression(true));
    ASSERT_TRUE(b.setInboundCompression(true));
    Bytes wire;
    for (int i = 0; i < 3; i++)
        ASSERT_EQ(a.send(payloadOf(50000).view(), wire), Error::none);
    EXPECT_LT(wire.size(), 3u * 50000);
    b.feed(wire);
    for (int i = 0; i < 3; i++) {
        SecretBytes got;
        Error err = Error::none;
        ASSERT_EQ(b.next(got, err), PacketCodec::Status::packet);
        EXPECT_EQ(got.size(), 50000u);
    }

    // A small packet that inflates past the packet limit is refused.
    SecretBytes bomb(maxPacket + 10);
    bomb[0] = 94;
    Compressor z;
    SecretBytes compressed;
    ASSERT_TRUE(z.compress(bomb.view(), compressed));
    PacketCodec sender, receiver;
    ASSERT_TRUE(receiver.setInboundCompression(true));
    Bytes w2;
    ASSERT_EQ(sender.send(compressed.view(), w2), Error::none);
    receiver.feed(w2);
    SecretBytes got;
    Error err = Error::none;
    EXPECT_EQ(receiver.next(got, err), PacketCodec::Status::failed);
    EXPECT_EQ(err, Error::decompression);
}

} // namespace
