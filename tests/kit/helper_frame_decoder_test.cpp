/*
 * Splitting the event channel's byte stream into frames: arrival in any pieces, the length
 * bounds, the 65,536-byte buffer bound and the end of the stream.
 */
#include "kit/channel/helper_channel_sentences.h"
#include "kit/channel/helper_frame_decoder.h"
#include "kit_test_support.h"
#include "wire_test_support.h"

#include <gtest/gtest.h>

using namespace kit;
using namespace kit_test;
namespace sentences = kit::helper_channel_sentences;

namespace {

std::vector<Bytes> plain(const std::vector<common::SecretBytes> &frames)
{
    std::vector<Bytes> out;
    for (const auto &f : frames)
        out.emplace_back(f.begin(), f.end());
    return out;
}

Bytes payloadOf(std::size_t size, std::uint8_t fill) { return Bytes(size, fill); }

} // namespace

TEST(HelperFrameDecoder, FrameArrivingOneByteAtATime)
{
    HelperFrameDecoder decoder;
    auto frame = framed(hexBytes("01 68 69"));
    for (std::size_t i = 0; i + 1 < frame.size(); ++i) {
        EXPECT_TRUE(decoder.append(ByteView(frame).subspan(i, 1)).empty()) << i;
        EXPECT_THROW(decoder.finish(), ProfileError);
    }
    EXPECT_EQ(plain(decoder.append(ByteView(frame).last(1))), std::vector<Bytes>{hexBytes("01 68 69")});
    EXPECT_EQ(decoder.bufferedSize(), 0u);
    EXPECT_NO_THROW(decoder.finish());
}

TEST(HelperFrameDecoder, SeveralFramesAndAPartInOneRead)
{
    HelperFrameDecoder decoder;
    auto stream = framed(hexBytes("01")) + framed(hexBytes("03 00")) + framed(hexBytes("04 00 01")) +
                  framed(hexBytes("01 61 62"));
    auto frames = decoder.append(ByteView(stream).first(stream.size() - 2));
    EXPECT_EQ(plain(frames), (std::vector<Bytes>{hexBytes("01"), hexBytes("03 00"), hexBytes("04 00 01")}));
    EXPECT_EQ(decoder.bufferedSize(), 5u);
    EXPECT_EQ(profileErrorOf([&] { decoder.finish(); }), sentences::incompleteFrame);
    EXPECT_EQ(plain(decoder.append(ByteView(stream).last(2))), std::vector<Bytes>{hexBytes("01 61 62")});
}

TEST(HelperFrameDecoder, FrameLengthBounds)
{
    HelperFrameDecoder largest;
    auto frames = largest.append(framed(payloadOf(32768, 0x01)));
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].size(), 32768u);

    for (std::size_t bad : {0u, 32769u, 0xFFFFFFFFu}) {
        HelperFrameDecoder decoder;
        EXPECT_EQ(profileErrorOf([&] { decoder.append(word(bad)); }), sentences::invalidFrameSize) << bad;
    }

    // A bad header after a good frame: the good frame is not returned, the header stays in front.
    HelperFrameDecoder decoder;
    auto stream = framed(hexBytes("03 00")) + word(0) + hexBytes("AA");
    EXPECT_EQ(profileErrorOf([&] { decoder.append(stream); }), sentences::invalidFrameSize);
    EXPECT_EQ(decoder.bufferedSize(), 5u);
    EXPECT_EQ(profileErrorOf([&] { decoder.append(hexBytes("01")); }), sentences::invalidFrameSize);
}

TEST(HelperFrameDecoder, BufferHoldsAtMost65536Bytes)
{
    HelperFrameDecoder decoder;
    EXPECT_EQ(profileErrorOf([&] { decoder.append(Bytes(65537, 0)); }), sentences::bufferLimit);
    EXPECT_EQ(decoder.bufferedSize(), 0u);

    // Exactly 65,536 bytes: a largest frame and one that fills the rest.
    auto full = framed(payloadOf(32768, 0x11)) + framed(payloadOf(65536 - 32772 - 4, 0x22));
    ASSERT_EQ(full.size(), 65536u);
    auto frames = decoder.append(full);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1].size(), 32760u);
    EXPECT_EQ(frames[1][0], 0x22);

    // The bound counts what is already buffered; a refused append takes nothing.
    decoder.append(word(32768));
    EXPECT_EQ(profileErrorOf([&] { decoder.append(Bytes(65533, 0)); }), sentences::bufferLimit);
    EXPECT_EQ(decoder.bufferedSize(), 4u);
    EXPECT_EQ(decoder.append(Bytes(32768, 1)).size(), 1u);
}
