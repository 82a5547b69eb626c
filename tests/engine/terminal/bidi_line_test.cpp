/*
 * The tests that let a row skip the bidirectional algorithm: every code point whose type can
 * reorder a line or start an embedding (strong right-to-left, Arabic letters and numbers, the
 * explicit marks) must be admitted by it, or a row holding one would be shown unreordered;
 * every stored character shown as one is admitted by the line's flag under every code page;
 * and the flag is set on every line holding one, whatever wrote, moved, resized or stored it.
 */
#include "parser_fixture.h"

#include "base/ring.h"
#include "bidi/bidi.h"
#include "charset/charset.h"
#include "terminal/bidi_line.h"
#include "terminal/paint.h"
#include "terminal/screen_lines.h"

#include <gtest/gtest.h>

#include <random>

namespace {

TEST(BidiLine, EveryCharacterThatCanReorderALineIsAdmitted)
{
    constexpr uint32_t can_reorder =
        bidi_mask(bidi_type::R) | bidi_mask(bidi_type::AL) | bidi_mask(bidi_type::AN) |
        bidi_mask(bidi_type::LRE) | bidi_mask(bidi_type::RLE) | bidi_mask(bidi_type::LRO) |
        bidi_mask(bidi_type::RLO) | bidi_mask(bidi_type::PDF) | bidi_mask(bidi_type::LRI) |
        bidi_mask(bidi_type::RLI) | bidi_mask(bidi_type::FSI) | bidi_mask(bidi_type::PDI);
    std::vector<uint32_t> missed;
    for (uint32_t cp = 0; cp <= 0x10FFFF; cp++)
        if ((bidi_mask(bidi_getType(cp)) & can_reorder) && !bidi_may_change(cp))
            missed.push_back(cp);
    EXPECT_TRUE(missed.empty()) << missed.size() << " missed, the first U+" << std::hex
                                << (missed.empty() ? 0 : missed.front());
    // Latin, Greek, CJK and emoji are not.
    for (uint32_t cp : {0x41u, 0x3B1u, 0x4E00u, 0x1F600u, 0x301u})
        EXPECT_FALSE(bidi_may_change(cp)) << std::hex << cp;
}

TEST(BidiLine, EveryStoredCharacterShownAsOneTheAlgorithmCouldMoveSetsTheFlag)
{
    const uint32_t tags[] = {CHARSET_ASCII, CHARSET_LINE_DRAWING, CHARSET_SCO};
    for (int i = 0; const char *name = cp_enumerate(i); i++) {
        for (int vtmode = 0; vtmode <= VT_PLAIN_ASCII; vtmode++) {
            line_charset_tables t;
            init_ucs(&t, name, false, CS_NONE, vtmode);
            for (uint32_t tag : tags) {
                for (uint32_t b = 0; b < 256; b++) {
                    const uint64_t chr = tag | b;
                    for (bool raw : {false, true}) {
                        if (bidi_may_change(display_char(&t, chr, raw))) {
                            EXPECT_TRUE(char_may_need_bidi(chr))
                                << name << " tag " << std::hex << tag << " byte " << b;
                        }
                    }
                }
            }
        }
    }
    EXPECT_TRUE(char_may_need_bidi(0x05D0));
    EXPECT_FALSE(char_may_need_bidi(CHARSET_ASCII | 'a'));
    EXPECT_FALSE(char_may_need_bidi(UCSWIDE));
}

using BidiFlag = ParserTest;

/* Pieces that write right-to-left and other characters and move, erase, repeat and store them
 * by every means the screen has. */
const char *const flag_pieces[] = {
    "\xd7\x90\xd7\x91",
    "\xd8\xa7",
    "\xd9\xa0",
    "\xe2\x80\x8f",
    "abc",
    "\xe4\xb8\xad",
    "\xcc\x81",
    "\r\n",
    "\n",
    "\b",
    "\t",
    "\x1b[5@",
    "\x1b[3P",
    "\x1b[2L",
    "\x1b[M",
    "\x1b[3X",
    "\x1b[K",
    "\x1b[1K",
    "\x1b[2K",
    "\x1b[J",
    "\x1b[2J",
    "\x1b[S",
    "\x1b[T",
    "\x1b[3b",
    "\x1b[2;4r",
    "\x1b[r",
    "\x1b[3;5H",
    "\x1b[H",
    "\x1b"
    "D",
    "\x1b"
    "M",
    "\x1b#8",
    "\x1b#6",
    "\x1b[?1049h",
    "\x1b[?1049l",
    "\x1b[?47h",
    "\x1b[?47l",
    "\x1b[4h",
    "\x1b[4l",
    "\x1b[?7l",
    "\x1b[?7h",
    "\x1b(0q",
    "\x1b(B",
};

/* The line holds a character the flag admits but has no flag. */
bool unflagged(const term_line *line)
{
    bool holds = false;
    for (int x = 0; x < line->cols; x++)
        holds |= char_may_need_bidi(line->chars[x].chr);
    return holds && !line->may_need_bidi;
}

std::vector<int> unflagged_rows(ring *store)
{
    std::vector<int> rows;
    for (int i = 0; i < ring_count(store); i++)
        if (unflagged(static_cast<term_line *>(ring_index(store, i))))
            rows.push_back(i);
    return rows;
}

TEST_F(BidiFlag, EveryLineHoldingARightToLeftCharacterHasTheFlag)
{
    std::mt19937 rng(20261218);
    for (int round = 0; round < 150; round++) {
        start(5, 8);
        std::string stream;
        for (int step = 0; step < 60; step++) {
            const std::string piece = flag_pieces[rng() % std::size(flag_pieces)];
            stream += piece;
            feed(piece);
            if (rng() % 12 == 0) {
                const int rows = 3 + int(rng() % 5), cols = 4 + int(rng() % 9);
                stream += "<resize " + std::to_string(rows) + "x" + std::to_string(cols) + ">";
                term_size(term, rows, cols, 20);
            }
        }
        SCOPED_TRACE(::testing::PrintToString(stream));
        EXPECT_EQ(unflagged_rows(term->screen), std::vector<int>{});
        EXPECT_EQ(unflagged_rows(term->alternate_screen), std::vector<int>{});
        for (int y = -sblines(term); y < 0; y++) {
            term_line *line = lineptr(term, y);
            EXPECT_FALSE(unflagged(line)) << "scrollback row " << y;
            unlineptr(line);
        }
    }
}

} // namespace
