/*
 * Typed input: text converted from its code page to the line character set, local echo under
 * SRM reset, and what a key press resets (bell overload, the scrolled-back view).
 */
#include "input_fixture.h"

#include "charset/charset.h"
#include "terminal/keyinput.h"

namespace {

class KeyInputTest : public InputTest {};

TEST_F(KeyInputTest, TextIsConvertedToTheLineCharacterSet)
{
    term_keyinput(term, CP_UTF8, "\xc3\xa9", 2);
    term_keyinput(term, -1, "\x1b[A", 3); /* escape sequences go as they are */
    EXPECT_EQ(take(), "\xc3\xa9\x1b[A");

    makeInput(4, 10, 100, "ISO-8859-1");
    term_keyinput(term, CP_UTF8, "\xc3\xa9\xe4\xb8\x80x", 6);
    EXPECT_EQ(take(), "\xe9x"); /* what Latin-1 cannot hold is dropped */
    term_keyinput(term, CS_ISO8859_1, "\xe9", 1);
    EXPECT_EQ(take(), "\xe9");
    const uint32_t wide[] = {0xE9, 0x4E00, 'y'};
    term_keyinputw(term, wide, 3);
    EXPECT_EQ(take(), "\xe9y");
}

TEST_F(KeyInputTest, LocalEchoShowsTypedBytes)
{
    feed("\x1b[12l");
    term_keyinput(term, -1, "hi\x1b[1;5H!", 9);
    EXPECT_EQ(take(), "hi\x1b[1;5H!");
    EXPECT_EQ(text(0), "hi  !");
    feed("\x1b[12h");
    term_keyinput(term, -1, "x", 1);
    EXPECT_EQ(take(), "x");
    EXPECT_EQ(text(0), "hi  !");
}

TEST_F(KeyInputTest, AKeyPressEndsBellOverloadAndScrollsBackUnderScrollOnKey)
{
    term->bell_overloaded = true;
    term->view_offset = -2;
    term_keyinput(term, -1, "a", 1);
    EXPECT_FALSE(term->bell_overloaded);
    EXPECT_EQ(term->view_offset, -2);
    term->scroll_on_key = true;
    term_seen_key_event(term);
    EXPECT_EQ(term->view_offset, 0);
}

} // namespace
