/*
 * Pastes: line ends and the control filter, bracketed-paste markers (and pasted text that
 * would close the bracket early), the at-once limit, one line per callback for longer pastes,
 * a typed key closing the bracket, abandoning a paste, and the line character set.
 */
#include "input_fixture.h"

#include "conf/conf.h"
#include "terminal/keyinput.h"
#include "terminal/paste.h"

namespace {

class PasteTest : public InputTest {
protected:
    void paste(const std::u32string &text)
    {
        term_do_paste(term, reinterpret_cast<const uint32_t *>(text.data()), int(text.size()));
    }
    void setBracketed(bool on) { term->bracketed_paste = on; }
    void setPasteControls(bool on) { conf_set_bool(term->conf, CONF_PasteControls, on); }
};

TEST_F(PasteTest, FilterAndBracketsTable)
{
    const struct {
        bool bracketed, controls, disabled;
        std::u32string text;
        std::string want;
    } cases[] = {
        {true, false, false, U"a\nb\n", "\x1b[200~a\rb\r\x1b[201~"},
        {false, false, false, U"a\nb\n", "a\rb\r"},
        {true, false, true, U"a\nb", "a\rb"}, /* DisableBracketedPaste */
        /* Controls off: only BS, HT and CR survive; DEL is kept. */
        {false, false, false,
         U"1\b2\t3\r4\x1b"
         "5\x01\x7f\u0085\u009b6",
         "1\b2\t3\r45\x7f"
         "6"},
        /* Controls on: everything is kept... */
        {false, true, false, U"x\x1b[201~y\u0085", "x\x1b[201~y\xc2\x85"},
        /* ...except, while bracketed, what would end the bracket at the remote side. */
        {true, true, false, U"x\x1b[201~y", "\x1b[200~x[201~y\x1b[201~"},
        {true, true, false, U"x\u009b201~y", "\x1b[200~x201~y\x1b[201~"},
        {true, true, false, U"x\x1b[200~\x1b[201", "\x1b[200~x\x1b[200~\x1b[201\x1b[201~"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(utf8(c.text));
        setBracketed(c.bracketed);
        setPasteControls(c.controls);
        term->no_bracketed_paste = c.disabled;
        paste(c.text);
        runCallbacks();
        EXPECT_EQ(take(), c.want);
        EXPECT_FALSE(term_paste_pending(term));
        EXPECT_FALSE(term->paste_end_owed);
    }
}

TEST_F(PasteTest, FewerThan256CharactersGoAtOnceAndLongerPastesLineByLine)
{
    setBracketed(true);
    /* 255 characters after filtering go at once, however many were filtered out. */
    std::u32string text(255, U'x');
    text += std::u32string(20, U'\x01');
    paste(text);
    EXPECT_EQ(take(), "\x1b[200~" + std::string(255, 'x') + "\x1b[201~");
    EXPECT_FALSE(term_paste_pending(term));

    /* 256 characters: only the start marker until the callbacks run. */
    text = std::u32string(100, U'a') + U"\n" + std::u32string(155, U'b');
    paste(text);
    EXPECT_EQ(take(), "\x1b[200~");
    EXPECT_TRUE(term_paste_pending(term));
    term_paste_callback(term);
    EXPECT_EQ(take(), std::string(100, 'a') + "\r");
    term_paste_callback(term);
    EXPECT_EQ(take(), std::string(155, 'b') + "\x1b[201~");
    EXPECT_FALSE(term_paste_pending(term));
    runCallbacks();
    EXPECT_EQ(take(), "");
}

TEST_F(PasteTest, ATypedKeyClosesTheBracketAndTheRestFollowsWithoutMarkers)
{
    setBracketed(true);
    std::u32string text;
    for (int i = 0; i < 1000; i++)
        text += U"line\n";
    paste(text);
    EXPECT_EQ(take(), "\x1b[200~");
    term_paste_callback(term);
    EXPECT_EQ(take(), "line\r");

    term_keyinput(term, -1, "k", 1);
    EXPECT_EQ(take(), "\x1b[201~k");
    term_keyinput(term, -1, "j", 1);
    EXPECT_EQ(take(), "j");

    int callbacks = 1;
    while (term_paste_pending(term)) {
        term_paste_callback(term);
        ASSERT_EQ(take(), "line\r");
        callbacks++;
    }
    EXPECT_EQ(callbacks, 1000);
    runCallbacks();
    EXPECT_EQ(take(), "");
}

TEST_F(PasteTest, AbandoningAPasteClosesItsBracket)
{
    setBracketed(true);
    paste(std::u32string(300, U'z'));
    EXPECT_EQ(take(), "\x1b[200~");
    term_nopaste(term);
    EXPECT_EQ(take(), "\x1b[201~");
    EXPECT_FALSE(term_paste_pending(term));
    runCallbacks();
    EXPECT_EQ(take(), "");

    term_nopaste(term); /* nothing owed any more */
    paste(U""); /* an empty paste sends nothing, not even markers */
    EXPECT_EQ(take(), "");
}

TEST_F(PasteTest, TextIsSentInTheLineCharacterSet)
{
    paste(U"\u00e9\u4e00\xd800!");
    EXPECT_EQ(take(), "\xc3\xa9\xe4\xb8\x80.!"); /* a surrogate becomes '.' */

    makeInput(4, 10, 100, "ISO-8859-1");
    paste(U"\u00e9\u4e00!");
    EXPECT_EQ(take(), "\xe9!"); /* what the page cannot hold is dropped */
}

TEST_F(PasteTest, APasteReturnsTheViewToTheBottomUnderScrollOnKey)
{
    term->view_offset = -3;
    paste(U"a");
    EXPECT_EQ(term->view_offset, -3);
    term->scroll_on_key = true;
    paste(U"a");
    EXPECT_EQ(term->view_offset, 0);
}

} // namespace
