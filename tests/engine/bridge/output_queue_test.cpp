/*
 * The output queue: writes are taken whole up to the 8 MiB cap, a refused write makes every
 * later one fail until the queue is discarded, and taking moves bytes out in order.
 */
#include "bridge_fixture.h"

#include <string>

namespace {

constexpr size_t CAP = 8 * 1024 * 1024;

using OutputQueue = BridgeHandle;

TEST_F(OutputQueue, OverflowAtTheExactByteIsStickyUntilDiscarded)
{
    std::string big(CAP - 8, 'x');
    kx_ldisc_send(t, big.data(), int(big.size()), false);
    kx_ldisc_send(t, "12345678", 8, false); /* exactly fills the cap */
    EXPECT_EQ(kx_terminal_pending_output(t), CAP);
    EXPECT_EQ(kx_terminal_output_overflow(t), 0);

    char one[1];
    EXPECT_EQ(kx_terminal_take_output(t, one, 1), 1u);
    kx_ldisc_send(t, "ab", 2, false); /* one byte of room: refused whole */
    EXPECT_EQ(kx_terminal_output_overflow(t), 1);
    EXPECT_EQ(kx_terminal_pending_output(t), CAP - 1);

    std::string room(CAP, '\0');
    kx_terminal_take_output(t, room.data(), room.size());
    kx_ldisc_send(t, "z", 1, false); /* an empty queue still refuses while overflowed */
    EXPECT_EQ(kx_terminal_pending_output(t), 0u);

    discard_output_queue(t);
    EXPECT_EQ(kx_terminal_output_overflow(t), 0);
    kx_ldisc_send(t, "z", 1, false);
    EXPECT_EQ(kx_terminal_pending_output(t), 1u);
}

TEST_F(OutputQueue, NineBytesIntoEightBytesOfRoomOverflow)
{
    std::string big(CAP - 8, 'x');
    kx_ldisc_send(t, big.data(), int(big.size()), false);
    kx_ldisc_send(t, "123456789", 9, false);
    EXPECT_EQ(kx_terminal_output_overflow(t), 1);
    EXPECT_EQ(kx_terminal_pending_output(t), CAP - 8);
}

TEST_F(OutputQueue, TakingKeepsOrderAndStopsAtWhatIsQueued)
{
    kx_ldisc_send(t, "hello", -1, false); /* NUL-terminated */
    kx_ldisc_send(t, " world", 6, true);
    char buf[64] = {};
    EXPECT_EQ(kx_terminal_take_output(t, buf, 3), 3u);
    EXPECT_EQ(std::string(buf, 3), "hel");
    EXPECT_EQ(kx_terminal_pending_output(t), 8u);
    EXPECT_EQ(kx_terminal_take_output(t, buf, sizeof(buf)), 8u);
    EXPECT_EQ(std::string(buf, 8), "lo world");
    EXPECT_EQ(kx_terminal_take_output(t, buf, sizeof(buf)), 0u);
}

} // namespace
