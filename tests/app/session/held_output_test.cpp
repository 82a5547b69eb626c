/*
 * HeldOutput against a real engine terminal whose output is held by a selection drag: past
 * 1 MiB held the child is not to be read, and once the drag ends the engine takes it all.
 */
#include "app/session/held_output.h"

#include <tidewell/kx.h>

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr int click = 0;
constexpr int drag = 1;
constexpr int release = 2;

TEST(HeldOutput, ReadingWaitsWhileMoreThanOneMebibyteIsHeld)
{
    kx_terminal *engine = kx_terminal_new(80, 24);
    kx_terminal_mouse(engine, click, 0, 0, 0, 0, 0);
    kx_terminal_mouse(engine, drag, 5, 2, 0, 0, 0);

    app::HeldOutput held;
    const std::string chunk(64 * 1024, 'x');
    for (int i = 0; i < 16; ++i)
        held.feed(engine, chunk.data(), chunk.size());
    EXPECT_FALSE(held.pastLimit(engine)) << "exactly 1 MiB held is still within the limit";
    held.feed(engine, "y", 1);
    EXPECT_TRUE(held.pastLimit(engine));
    EXPECT_TRUE(held.pastLimit(engine)) << "still held while the drag goes on";

    kx_terminal_mouse(engine, release, 5, 2, 0, 0, 0);
    EXPECT_FALSE(held.pastLimit(engine));
    kx_terminal_free(engine);
}

} // namespace
