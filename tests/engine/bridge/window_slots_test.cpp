/*
 * The window slots that record requests and reports for the application: bells accumulate,
 * moves overwrite, remote sizes are clamped, titles come out as clean UTF-8 and clipboard
 * writes fill the copy text and, for the autocopy clipboard, the autocopy text.
 */
#include "bridge_fixture.h"

#include "charset/charset.h"

#include <string>

namespace {

using WindowSlots = BridgeHandle;

TEST_F(WindowSlots, BellsAccumulateBetweenTakes)
{
    EXPECT_EQ(kx_terminal_take_bell_event(t), 0);
    for (int i = 0; i < 3; i++)
        t->win.vt->bell(&t->win, 2);
    EXPECT_EQ(kx_terminal_take_bell_event(t), 1);
    EXPECT_EQ(kx_terminal_take_bell_event(t), 0);
    EXPECT_EQ(kx_terminal_take_bell(t), 2);
    EXPECT_EQ(kx_terminal_take_bell(t), 0);

    /* a bell with mode 0 is an event but keeps the last non-zero mode */
    t->win.vt->bell(&t->win, 1);
    t->win.vt->bell(&t->win, 0);
    EXPECT_EQ(kx_terminal_take_bell_event(t), 1);
    EXPECT_EQ(kx_terminal_take_bell(t), 1);
    t->win.vt->bell(&t->win, 0);
    EXPECT_EQ(kx_terminal_take_bell_event(t), 1);
    EXPECT_EQ(kx_terminal_take_bell(t), 0);
}

TEST_F(WindowSlots, TheLastMoveIsTakenOnce)
{
    int x = -7, y = -7;
    EXPECT_EQ(kx_terminal_take_move_request(t, &x, &y), 0);
    EXPECT_EQ(x, -7);
    t->win.vt->move(&t->win, 10, 20);
    t->win.vt->move(&t->win, 30, 40);
    EXPECT_EQ(kx_terminal_take_move_request(t, &x, &y), 1);
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 40);
    EXPECT_EQ(kx_terminal_take_move_request(t, &x, &y), 0);
}

TEST_F(WindowSlots, RemoteCharacterSizesAreClampedPixelSizesAreNot)
{
    struct Case {
        int w, h, cols, rows;
    };
    const Case cases[] = {
        {100, 40, 100, 40},
        {1, 1, 2, 2},
        {0, -5, 2, 2},
        {5000, 5000, 1000, 500},
        {INT32_MAX, INT32_MIN, 1000, 2},
    };
    for (const Case &c : cases) {
        t->win.vt->request_resize(&t->win, c.w, c.h);
        EXPECT_EQ(t->requested_w, c.cols) << c.w;
        EXPECT_EQ(t->requested_h, c.rows) << c.h;
    }
    t->win.vt->request_resize_pixels(&t->win, 1920, -1);
    EXPECT_EQ(t->requested_w, 1920);
    EXPECT_EQ(t->requested_h, -1);
}

TEST_F(WindowSlots, TitlesAreValidUtf8WithoutControls)
{
    struct Case {
        const char *raw;
        int codepage;
        const char *expected;
    };
    const Case cases[] = {
        {"plain title", CS_UTF8, "plain title"},
        {"caf\xc3\xa9 \xe2\x9c\x93", CS_UTF8, "caf\xc3\xa9 \xe2\x9c\x93"},
        {"a\x1b]0;evil\x07"
         "b",
         CS_UTF8, "a]0;evilb"},
        {"tab\there\r\n\x7f", CS_UTF8, "tabhere"},
        {"c1\xc2\x9b"
         "31m",
         CS_UTF8, "c131m"}, /* U+009B, the 8-bit CSI */
        {"bad\xff\xc3"
         "x",
         CS_UTF8, "bad\xef\xbf\xbd\xef\xbf\xbdx"},
        {"\xed\xa0\x80", CS_UTF8, "\xef\xbf\xbd"}, /* an encoded surrogate */
        {"caf\xe9\x85", CS_ISO8859_1, "caf\xc3\xa9"}, /* 0x85 is C1 NEL in Latin-1 */
        {"", CS_UTF8, ""},
    };
    for (const Case &c : cases) {
        t->win.vt->set_title(&t->win, c.raw, c.codepage);
        EXPECT_STREQ(kx_terminal_title(t), c.expected) << c.raw;
    }
    t->win.vt->set_icon_title(&t->win, "icon", CS_UTF8);
    EXPECT_STREQ(kx_terminal_title(t), "icon");
}

TEST_F(WindowSlots, ClipboardWritesFillTheCopyTextAndAutocopyOnlyForItsClipboard)
{
    const uint32_t text[] = {'h', 0xE9, 0x4E00, 0xD800};
    t->win.vt->clip_write(&t->win, KX_CLIPBOARD_LOCAL, text, nullptr, nullptr, 4, false);
    EXPECT_STREQ(t->copy_text, "h\xc3\xa9\xe4\xb8\x80\xef\xbf\xbd");
    EXPECT_EQ(kx_terminal_take_autocopy(t), nullptr);

    t->win.vt->clip_write(&t->win, KX_CLIPBOARD_AUTOCOPY, text, nullptr, nullptr, 1, false);
    EXPECT_STREQ(kx_terminal_take_autocopy(t), "h");
    EXPECT_EQ(kx_terminal_take_autocopy(t), nullptr);

    t->copy_in_progress = true; /* a copy's own write to the autocopy clipboard */
    t->win.vt->clip_write(&t->win, KX_CLIPBOARD_AUTOCOPY, text, nullptr, nullptr, 2, false);
    EXPECT_STREQ(t->copy_text, "h\xc3\xa9");
    EXPECT_EQ(kx_terminal_take_autocopy(t), nullptr);
}

TEST_F(WindowSlots, PaintPassBoundsAndScrollBar)
{
    EXPECT_TRUE(t->win.vt->draw_start(&t->win));
    uint64_t before = kx_terminal_paint_revision(t);
    t->win.vt->draw_end(&t->win);
    EXPECT_EQ(kx_terminal_paint_revision(t), before + 1);
    EXPECT_EQ(t->win.vt->char_width(&t->win, 0x4E00), 1);
    EXPECT_EQ(t->win.vt->async_reports, 1);

    EXPECT_EQ(kx_terminal_scrollback_total(t), 0);
    t->win.vt->set_scrollbar(&t->win, 124, 100, 24);
    EXPECT_EQ(kx_terminal_scrollback_total(t), 124);
    EXPECT_EQ(kx_terminal_scrollback_start(t), 100);
    EXPECT_EQ(kx_terminal_scrollback_page(t), 24);
}

} // namespace
