/*
 * Input through the kx_ interface: typed text, keys with Alt, keypad keys, pastes with the CR
 * LF rule, mouse events and their refusals, selection and copying, the autocopy clipboard, and
 * scrolling the view.
 */
#include "bridge_fixture.h"

#include <string>

namespace {

using Input = BridgeHandle;

TEST_F(Input, TypedTextAndKeysReachTheOutputQueue)
{
    kx_terminal_input(t, "h\xc3\xa9", 3);
    EXPECT_EQ(takeOutput(), "h\xc3\xa9");

    kx_terminal_key(t, 1, 0, 0, 0);
    EXPECT_EQ(takeOutput(), "\x1b[A");
    kx_terminal_key(t, 3, 0, 0, 1); /* the modifier form carries Alt itself */
    EXPECT_EQ(takeOutput(), "\x1b[1;3C");
    kx_terminal_set_option(t, "sharrow_type", 0);
    kx_terminal_apply_options(t, 0);
    kx_terminal_key(t, 3, 0, 0, 1);
    EXPECT_EQ(takeOutput(), "\x1b\x1b[C");
    kx_terminal_key(t, 8, 0, 0, 0);
    EXPECT_EQ(takeOutput(), "\x1b[3~");
    kx_terminal_key(t, 101, 0, 0, 0);
    EXPECT_EQ(takeOutput(), "\x1bOP");
    for (int code : {0, 11, 100, 121, -1})
        kx_terminal_key(t, code, 0, 0, 1);
    EXPECT_EQ(takeOutput(), "");
}

TEST_F(Input, KeypadKeysOnlyWhenTheModeGivesThemASequence)
{
    for (int c : {int('x'), 0, 200, -5})
        EXPECT_EQ(kx_terminal_keypad_key(t, c, 0, 0, 0), 0) << c;
    EXPECT_EQ(kx_terminal_keypad_key(t, '5', 0, 0, 0), 0); /* normal keypad: the digit is text */
    EXPECT_EQ(takeOutput(), "");
    feed("\x1b=");
    EXPECT_EQ(kx_terminal_keypad_key(t, '5', 0, 0, 1), 1);
    EXPECT_EQ(takeOutput(), "\x1b\x1bOu");
}

TEST_F(Input, PastesDropOnlyTheCrBeforeAnLf)
{
    kx_terminal_paste_utf8(t, "a\r\nb\rc\r", 7);
    settle();
    EXPECT_EQ(takeOutput(), "a\rb\rc\r");
    EXPECT_EQ(kx_terminal_has_pending_paste(t), 0);

    kx_terminal_paste_utf8(t, "x", size_t(1) << 31); /* too long: never read */
    settle();
    EXPECT_EQ(takeOutput(), "");

    EXPECT_EQ(kx_terminal_paste_is_bracketed(t), 0);
    feed("\x1b[?2004h");
    EXPECT_EQ(kx_terminal_paste_is_bracketed(t), 1);
    kx_terminal_paste(t, "p");
    settle();
    EXPECT_EQ(takeOutput(), "\x1b[200~p\x1b[201~");
}

TEST_F(Input, PastedControlsAreDroppedUnlessPermitted)
{
    /* "A", NUL, "B", CR LF, "C", ESC, "D" */
    const std::string text("A\0B\r\nC\x1b"
                           "D",
                           8);
    const struct {
        int permit;
        std::string sent;
    } cases[] = {
        {0, "AB\rCD"},
        {1, std::string("A\0B\rC\x1b"
                        "D",
                        7)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.permit);
        kx_terminal_set_option(t, "paste_controls", c.permit);
        kx_terminal_apply_options(t, 0);
        kx_terminal_paste_utf8(t, text.data(), text.size());
        settle();
        EXPECT_EQ(takeOutput(), c.sent);
    }
}

TEST_F(Input, DiscardingCancelsThePasteAndEmptiesTheQueue)
{
    std::string lines;
    for (int i = 0; i < 300; i++)
        lines += "line\n";
    kx_terminal_paste(t, lines.c_str());
    kx_terminal_tick();
    EXPECT_EQ(kx_terminal_has_pending_paste(t), 1);
    kx_terminal_discard_input(t);
    EXPECT_EQ(kx_terminal_has_pending_paste(t), 0);
    EXPECT_EQ(kx_terminal_pending_output(t), 0u);
}

TEST_F(Input, MouseEventsOutsideTheInterfaceAreIgnored)
{
    feed("\x1b[?1003h\x1b[?1006h");
    EXPECT_EQ(kx_terminal_mouse_mode(t), 3);
    kx_terminal_mouse_button(t, 5, 1, 2, 3, 0, 0, 0); /* a move with a button */
    kx_terminal_mouse_button(t, 6, 0, 2, 3, 0, 0, 0);
    kx_terminal_mouse_button(t, 0, 8, 2, 3, 0, 0, 0);
    kx_terminal_mouse_button(t, 0, 0, 2, 3, 0, 0, 0); /* a click without a button */
    kx_terminal_mouse(t, 5, 2, 3, 0, 0, 0);
    EXPECT_EQ(takeOutput(), "");
    kx_terminal_mouse_button(t, 0, 4, 2, 3, 0, 0, 0);
    EXPECT_EQ(takeOutput(), "\x1b[<64;3;4M");

    kx_terminal_finish_input(t);
    EXPECT_EQ(kx_terminal_mouse_mode(t), 0);
    feed("\x1b[?1000h");
    EXPECT_EQ(kx_terminal_mouse_mode(t), 0);
}

TEST_F(Input, SelectionCopyAndAutocopy)
{
    feed("alpha beta\r\ngamma");
    EXPECT_STREQ(kx_terminal_copy(t, 0), "");
    EXPECT_EQ(kx_terminal_take_autocopy(t), nullptr);
    const char *text = nullptr;
    size_t len = 99;
    EXPECT_EQ(kx_terminal_local_selection(t, 100, &text, &len), 1);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(len, 0u);

    kx_terminal_mouse(t, 3, 7, 0, 0, 0, 0); /* double click on "beta" */
    kx_terminal_mouse(t, 2, 7, 0, 0, 0, 0);
    EXPECT_EQ(kx_terminal_take_autocopy(t), nullptr); /* autocopy is off */
    EXPECT_STREQ(kx_terminal_copy(t, 0), "beta");
    EXPECT_EQ(kx_terminal_local_selection(t, 4, &text, &len), 1);
    EXPECT_STREQ(text, "beta");
    EXPECT_EQ(kx_terminal_local_selection(t, 3, &text, &len), 0);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(len, 0u);
    EXPECT_EQ(kx_terminal_local_selection(t, 0, &text, &len), 0);
    EXPECT_STREQ(kx_terminal_copy(t, 1), "alpha beta\ngamma\n");
    EXPECT_EQ(kx_terminal_take_autocopy(t), nullptr);

    kx_terminal_set_option(t, "mouseautocopy", 1);
    kx_terminal_apply_options(t, 0);
    kx_terminal_mouse(t, 0, 0, 1, 0, 0, 0);
    kx_terminal_mouse(t, 1, 3, 1, 0, 0, 0);
    kx_terminal_mouse(t, 2, 3, 1, 0, 0, 0);
    EXPECT_STREQ(kx_terminal_take_autocopy(t), "gamm");
    EXPECT_EQ(kx_terminal_take_autocopy(t), nullptr);
}

TEST_F(Input, TheExtendButtonFollowsMouseIsXterm)
{
    feed("one two three");
    for (int mode : {0, 1, 2}) {
        kx_terminal_set_option(t, "mouse_is_xterm", mode);
        kx_terminal_mouse(t, 3, 0, 0, 0, 0, 0); /* "one" */
        kx_terminal_mouse(t, 2, 0, 0, 0, 0, 0);
        int extend = mode == 1 ? 3 : 2, other = mode == 1 ? 2 : 3;
        kx_terminal_mouse_button(t, 0, other, 6, 0, 0, 0, 0);
        kx_terminal_mouse_button(t, 2, other, 6, 0, 0, 0, 0);
        EXPECT_STREQ(kx_terminal_copy(t, 0), "one") << mode;
        kx_terminal_mouse_button(t, 0, extend, 6, 0, 0, 0, 0);
        kx_terminal_mouse_button(t, 2, extend, 6, 0, 0, 0, 0);
        EXPECT_STREQ(kx_terminal_copy(t, 0), "one two") << mode;
    }
}

TEST_F(Input, ScrollingBackHidesTheCursorAndMovesItDown)
{
    for (int i = 0; i < 40; i++)
        feed("line " + std::to_string(i) + "\r\n");
    int y = kx_terminal_cursor_y(t);
    EXPECT_EQ(kx_terminal_cursor_visible(t), 1);
    kx_terminal_scroll(t, -5);
    settle();
    EXPECT_EQ(kx_terminal_cursor_visible(t), 0);
    EXPECT_EQ(kx_terminal_cursor_y(t), y + 5);
    kx_terminal_scroll_to(t, 0);
    settle();
    EXPECT_EQ(rowText(0), "line 0");
    EXPECT_EQ(kx_terminal_scrollback_start(t), 0);
    kx_terminal_scroll(t, 1000);
    kx_terminal_clear_scrollback(t);
    settle();
    EXPECT_EQ(kx_terminal_scrollback_total(t), 24);
}

} // namespace
