/*
 * Window requests through the kx_ interface: a remote resize holds the parser until the
 * application completes it, position and pixel-size reports are answered with what the
 * application supplies, and remote sizes reach the application clamped.
 */
#include "bridge_fixture.h"

namespace {

class WindowRequest : public BridgeHandle {
protected:
    void SetUp() override
    {
        BridgeHandle::SetUp();
        kx_terminal_set_option(t, "no_remote_resize", 0);
        kx_terminal_apply_options(t, 0);
        settle();
    }
};

TEST_F(WindowRequest, ResizeRoundTripHoldsOutputUntilCompleted)
{
    std::string req = "\x1b[8;40;100tafter";
    EXPECT_EQ(kx_terminal_feed(t, req.data(), req.size()), 5u);
    EXPECT_EQ(kx_terminal_window_request_pending(t), 1);
    int w = -1, h = -1;
    EXPECT_EQ(kx_terminal_get_window_request(t, &w, &h), 0); /* not handed on before a tick */
    waitOutCooldown();
    kx_terminal_tick();
    EXPECT_EQ(kx_terminal_get_window_request(t, &w, &h), 1);
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 40);
    EXPECT_EQ(kx_terminal_feed(t, "more", 4), 9u);
    kx_terminal_resize(t, w, h);
    kx_terminal_complete_window_request(t);
    EXPECT_EQ(kx_terminal_window_request_pending(t), 0);
    settle();
    EXPECT_EQ(rowText(0), "aftermore");
    EXPECT_EQ(t->cols, 100);
    kx_terminal_complete_window_request(t); /* nothing handed over: ignored */
}

TEST_F(WindowRequest, RemoteCharacterSizesAreClamped)
{
    feed("\x1b[8;1;5000t");
    int w = 0, h = 0;
    EXPECT_EQ(kx_terminal_get_window_request(t, &w, &h), 1);
    EXPECT_EQ(w, 1000);
    EXPECT_EQ(h, 2);
    kx_terminal_complete_window_request(t);
}

TEST_F(WindowRequest, ReportsAreAnsweredWithTheApplicationsGeometry)
{
    feed("\x1b[14tX");
    int w = -3, h = -3;
    EXPECT_EQ(kx_terminal_get_window_request(t, &w, &h), 4);
    EXPECT_EQ(w, -3); /* untouched for reports */
    kx_terminal_report_window_geometry(t, 800, 600);
    EXPECT_EQ(takeOutput(), "\x1b[4;600;800t");
    kx_terminal_complete_window_request(t);
    settle();
    EXPECT_EQ(rowText(0), "X");

    feed("\x1b[13t");
    EXPECT_EQ(kx_terminal_get_window_request(t, &w, &h), 3);
    kx_terminal_report_window_geometry(t, 10, 20);
    EXPECT_EQ(takeOutput(), "\x1b[3;10;20t");
    kx_terminal_complete_window_request(t);
}

TEST_F(WindowRequest, AMoveToACoordinateOfTwoToThe31ReachesNoApplication)
{
    int x = -1, y = -1;
    for (const char *voided : {"\x1b[3;4294967295;0t", "\x1b[3;0;2147483648t"}) {
        SCOPED_TRACE(voided);
        feed(std::string(voided) + "after");
        EXPECT_EQ(kx_terminal_take_move_request(t, &x, &y), 0);
        EXPECT_EQ(rowText(0), "after");
        feed("\r\x1b[K");
    }
    EXPECT_EQ(x, -1);
    feed("\x1b[3;2147483647;0t");
    EXPECT_EQ(kx_terminal_take_move_request(t, &x, &y), 1);
    EXPECT_EQ(x, 2147483647);
    EXPECT_EQ(y, 0);
}

TEST_F(WindowRequest, MovesAreDroppedWhenRemoteResizingIsSwitchedOff)
{
    feed("\x1b[3;5;6t");
    int x = 0, y = 0;
    EXPECT_EQ(kx_terminal_take_move_request(t, &x, &y), 1);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 6);
    feed("\x1b[3;7;8t");
    kx_terminal_set_option(t, "no_remote_resize", 1);
    kx_terminal_apply_options(t, 0);
    EXPECT_EQ(kx_terminal_take_move_request(t, &x, &y), 0);
}

} // namespace
