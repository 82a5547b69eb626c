/*
 * Window operations (CSI t): the requests they record, the hold on parsing while a resize or
 * an asynchronous report is outstanding and its release after completion and the next
 * callback run, the geometry and size reports, and the title queries with cleaned titles.
 */
#include "parser_fixture.h"

#include "conf/conf.h"
#include "runtime/callback.h"

namespace {

using CsiWindow = ParserTest;

const std::string CSI = "\x1b[";

auto remoteResize(bool allowed)
{
    return [allowed](Conf *c) { conf_set_bool(c, CONF_NoRemoteResize, !allowed); };
}

TEST_F(CsiWindow, RequestsRecorded)
{
    struct Case {
        const char *name;
        std::string input;
        bool allowed;
        int pending, kind, w, h;
    };
    const Case cases[] = {
        {"CSI 8 t", CSI + "8;40;100t", true, 1, WIN_REQUEST_RESIZE_CHARS, 100, 40},
        {"CSI 8 t with zeros uses TermWidth and TermHeight", CSI + "8;0;0t", true, 1,
         WIN_REQUEST_RESIZE_CHARS, 80, 24},
        {"CSI 8 t to the current size", CSI + "8;4;10t", true, 0, 0, 0, 0},
        {"CSI 8 t with too few parameters", CSI + "8;40t", true, 0, 0, 0, 0},
        {"CSI 8 t refused", CSI + "8;40;100t", false, 0, 0, 0, 0},
        {"CSI 30 t asks for 24 rows", CSI + "30t", true, 1, WIN_REQUEST_RESIZE_CHARS, 10, 24},
        {"CSI t asks for 24 rows", CSI + "t", true, 1, WIN_REQUEST_RESIZE_CHARS, 10, 24},
        {"CSI 4 t keeps an omitted height", CSI + "4;;640t", true, 1, WIN_REQUEST_RESIZE_PIXELS, 640, -1},
        {"CSI 4 t with both", CSI + "4;300;640t", true, 1, WIN_REQUEST_RESIZE_PIXELS, 640, 300},
        {"CSI 4 t with no values", CSI + "4t", true, 0, 0, 0, 0},
        {"CSI 4 t of 2^31 pixels", CSI + "4;2147483648;5t", true, 0, 0, 0, 0},
        {"CSI 4 t refused", CSI + "4;300;640t", false, 0, 0, 0, 0},
        {"CSI 13 t becomes a request", CSI + "13t", true, 1, WIN_REQUEST_REPORT_POS, 0, 0},
        {"CSI 14 t becomes a request", CSI + "14t", true, 1, WIN_REQUEST_REPORT_PIXELS, 0, 0},
        {"CSI 13 ; 1 t", CSI + "13;1t", true, 0, 0, 0, 0},
        {"CSI 14 t refused", CSI + "14t", false, 0, 0, 0, 0},
        {"DECSCPP", CSI + "100$|", true, 1, WIN_REQUEST_RESIZE_CHARS, 100, 4},
        {"DECSCPP 0 uses TermWidth", CSI + "$|", true, 1, WIN_REQUEST_RESIZE_CHARS, 80, 4},
        {"DECSCPP refused", CSI + "100$|", false, 0, 0, 0, 0},
        {"DECSNLS", CSI + "30*|", true, 1, WIN_REQUEST_RESIZE_CHARS, 10, 30},
        {"DECSNLS 0", CSI + "0*|", true, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        start(4, 10, remoteResize(c.allowed));
        feed(c.input);
        EXPECT_EQ(term->win_resize_pending, c.pending);
        if (c.pending) {
            EXPECT_EQ(term->request_kind, c.kind);
            EXPECT_EQ(term->request_w, c.w);
            EXPECT_EQ(term->request_h, c.h);
        }
        EXPECT_EQ(replies, "");
    }
}

TEST_F(CsiWindow, OtherWindowOperations)
{
    start(4, 10, remoteResize(true));
    feed(CSI + "3;10;20t");
    EXPECT_TRUE(term->move_pending);
    EXPECT_EQ(term->move_x, 10);
    EXPECT_EQ(term->move_y, 20);
    feed(CSI + "2t" + CSI + "9;1t" + CSI + "6t" + CSI + "7t");
    EXPECT_TRUE(term->minimise_pending);
    EXPECT_TRUE(term->minimise_value);
    EXPECT_TRUE(term->maximise_pending);
    EXPECT_TRUE(term->maximise_value);
    EXPECT_TRUE(term->zorder_pending);
    EXPECT_FALSE(term->zorder_value);
    EXPECT_TRUE(term->refresh_pending);
    EXPECT_EQ(term->win_resize_pending, 0) << "none of these holds parsing";

    start(4, 10, remoteResize(false));
    feed(CSI + "3;10;20t");
    EXPECT_FALSE(term->move_pending);
}

TEST_F(CsiWindow, AMoveToACoordinateOfTwoToThe31IsVoidedAndParsingGoesOn)
{
    const struct {
        const char *name;
        std::string input;
        bool moves;
        int x, y;
    } cases[] = {
        {"x of 2^32 - 1", CSI + "3;4294967295;0t", false, 0, 0},
        {"y of 2^31", CSI + "3;0;2147483648t", false, 0, 0},
        {"x of 2^31 - 1", CSI + "3;2147483647;0t", true, 2147483647, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        start(4, 10, remoteResize(true));
        EXPECT_EQ(feed(c.input + "abc"), 0u) << "a move never holds parsing";
        EXPECT_EQ(shown(0), "abc");
        EXPECT_EQ(term->move_pending, c.moves);
        if (c.moves) {
            EXPECT_EQ(term->move_x, c.x);
            EXPECT_EQ(term->move_y, c.y);
        }
    }
}

TEST_F(CsiWindow, ParsingIsHeldUntilTheRequestIsCompleted)
{
    start(4, 10, remoteResize(true));
    EXPECT_EQ(feed(CSI + "8;5;20tabc"), 3u);
    EXPECT_EQ(feed("d"), 4u) << "the held count grows";
    EXPECT_EQ(shown(0), "");

    term_resize_request_completed(term);
    EXPECT_EQ(term->win_resize_pending, WIN_RESIZE_NEED_SEND)
        << "a request not yet handed over cannot be completed";

    advance(UPDATE_COOLDOWN_MS + 1);
    EXPECT_EQ(term->win_resize_pending, WIN_RESIZE_AWAIT_REPLY);
    EXPECT_EQ(window.fake.requests, std::vector<std::string>{"resize 20x5"});
    EXPECT_EQ(shown(0), "");

    term_resize_request_completed(term);
    EXPECT_EQ(term->win_resize_pending, WIN_RESIZE_NO);
    EXPECT_EQ(shown(0), "") << "parsing resumes at the next tick, not at once";
    advance(1);
    EXPECT_EQ(shown(0), "abcd");
    EXPECT_EQ(bufchain_size(&term->pending_input), 0u);
}

TEST_F(CsiWindow, PixelSizeReportComesBeforeLaterOutputAndReplies)
{
    start(4, 10, remoteResize(true));
    EXPECT_EQ(feed(CSI + "14t" + CSI + "cx"), 4u);
    EXPECT_EQ(term->request_kind, WIN_REQUEST_REPORT_PIXELS);
    advance(UPDATE_COOLDOWN_MS + 1);
    EXPECT_EQ(term->win_resize_pending, WIN_RESIZE_AWAIT_REPLY);
    term_notify_window_size_pixels(term, 800, 600);
    term_report_window_geometry(term, true);
    term_resize_request_completed(term);
    advance(1);
    EXPECT_EQ(replies, "\x1b[4;600;800t\x1b[?6c");
    EXPECT_EQ(shown(0), "x");

    replies.clear();
    term_notify_window_pos(term, 10, 20);
    term_report_window_geometry(term, false);
    EXPECT_EQ(replies, "\x1b[3;10;20t");
}

TEST_F(CsiWindow, CompletingWithNoRequestIsIgnored)
{
    term_resize_request_completed(term);
    EXPECT_EQ(term->win_resize_pending, WIN_RESIZE_NO);
    EXPECT_FALSE(toplevel_callback_pending()) << "nothing is queued";
}

TEST_F(CsiWindow, ReportsAnsweredAtOnceWithoutAsynchronousReports)
{
    static const window_vtable sync_vtable = [] {
        window_vtable vt = parser_vtable;
        vt.async_reports = 0;
        return vt;
    }();
    start(4, 10, remoteResize(true));
    window.fake.win.vt = &sync_vtable;
    term_notify_window_pos(term, 3, 4);
    term_notify_window_size_pixels(term, 640, 480);
    feed(CSI + "13t" + CSI + "14t");
    EXPECT_EQ(replies, "\x1b[3;3;4t\x1b[4;480;640t");
    EXPECT_EQ(term->win_resize_pending, 0);
}

TEST_F(CsiWindow, TitleQueries)
{
    const std::string set_titles = "\x1b]1;icon\x07\x1b]2;a\x01"
                                   "b\xc2\x9b"
                                   "c\x7f"
                                   "d\xc3\xa9\x07";
    struct Case {
        int action;
        const char *reply;
    };
    const Case cases[] = {
        {0, ""},
        {1, "\x1b]L\x1b\\\x1b]l\x1b\\"},
        {2, "\x1b]Licon\x1b\\\x1b]labcd\xc3\xa9\x1b\\"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.action);
        start(4, 10, [&](Conf *conf) { conf_set_int(conf, CONF_RemoteQTitleAction, c.action); });
        feed(set_titles + CSI + "20t" + CSI + "21t");
        EXPECT_EQ(replies, c.reply);
    }

    // In an 8-bit code page the C1 bytes go as well.
    start(4, 10, [](Conf *conf) {
        conf_set_int(conf, CONF_RemoteQTitleAction, 2);
        conf_set_str(conf, CONF_LineCodePage, "ISO-8859-1");
    });
    feed("\x1b]2;a\x9b"
         "b\xe9\x07" +
         CSI + "21t");
    EXPECT_EQ(replies, "\x1b]lab\xe9\x1b\\");
}

} // namespace
