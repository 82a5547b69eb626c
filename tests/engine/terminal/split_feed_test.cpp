/*
 * The parser keeps all its state between feeds: random streams built from pieces of every
 * sequence family give the same cells, attributes, cursor, titles and replies whether they
 * are fed whole, a byte at a time or in random chunks. The run paths that take printable runs
 * and CSI parameters whole leave what the byte-at-a-time path leaves, screens and stored
 * scrollback alike, on those streams and on the benchmark payloads; and every payload line the scrollback stores is
 * encoded byte for byte as the reference codec encodes it.
 */
#include "parser_fixture.h"

#include "reference_codec.h"
#include "../support/terminal_workloads.h"
#include "terminal/compressed_line.h"

#include <bit>
#include <functional>
#include <random>

namespace {

class SplitFeed : public ParserTest {
protected:
    /* Random streams of parts, fed with the run paths whole and in chunks of every size, leave
     * what the byte-at-a-time path leaves; configure, if given, edits each terminal's
     * configuration. */
    void expectRunPathsLeaveWhatBytesLeave(const std::vector<std::string> &parts, unsigned seed,
                                           const std::function<void(Conf *)> &configure = {});
    /* Feeds stream in chunks of 1 to max_chunk bytes, or whole for 0. */
    void feedInChunks(const std::string &stream, size_t max_chunk, std::mt19937 &rng)
    {
        for (size_t at = 0; at < stream.size();) {
            const size_t n =
                max_chunk ? std::min<size_t>(1 + rng() % max_chunk, stream.size() - at) : stream.size();
            feed(stream.substr(at, n));
            at += n;
        }
    }
};

const char *const pieces[] = {
    "abc",
    "\xc3\xa9",
    "\xe4\xb8\xad",
    "\xcc\x81",
    "\xc3",
    "\x80",
    "\xf0\x9f\x98\x80",
    "\r",
    "\n",
    "\b",
    "\t",
    "\x07",
    "\x0e",
    "\x0f",
    "\x7f",
    "\x1b",
    "\x1b[",
    "\x1b[2J",
    "\x1b[3;5H",
    "\x1b[1;31;48;5;200m",
    "\x1b[38;2;1;2;3m",
    "\x1b[m",
    "\x1b[?7l",
    "\x1b[?7h",
    "\x1b[4h",
    "\x1b[4l",
    "\x1b[2;3r",
    "\x1b[r",
    "\x1b[6n",
    "\x1b[c",
    "\x1b[5@",
    "\x1b[3P",
    "\x1b[2L",
    "\x1b[M",
    "\x1b[3X",
    "\x1b[K",
    "\x1b[1K",
    "\x1b[S",
    "\x1b[T",
    "\x1b[3b",
    "\x1b"
    "7",
    "\x1b"
    "8",
    "\x1b"
    "D",
    "\x1b"
    "M",
    "\x1b"
    "E",
    "\x1b(0",
    "\x1b(B",
    "\x1b#6",
    "\x1b#8",
    "\x1b]2;title",
    "\x1b]0;x\x07",
    "\x1b\\",
    "\x1bPq",
    "\xc2\x9c",
    "\x1b[?1049h",
    "\x1b[?1049l",
    "\x1b[?2l",
    "\x1bY%%",
    "\x1b"
    "A",
    "\x1b<",
    "\x1b[18t",
    "\x1b[21t",
    "\x1b[?25l",
    "\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18;19;20;21;22;23;24;25;26;27;"
    "28;29;30;31;32;33;34;35m",
};

struct Snapshot {
    std::vector<std::string> cells;
    int row, col;
    bool wrap_due;
    std::string replies, window_title, icon_title;
    size_t pending;

    bool operator==(const Snapshot &) const = default;
};

Snapshot snapshot(Terminal *term, const std::string &replies)
{
    Snapshot s{};
    for (int y = 0; y < term->rows; y++) {
        std::string line;
        for (int x = 0; x < term->cols; x++) {
            const term_cell &c = scrlineptr(term, y)->chars[x];
            line += std::to_string(c.chr) + ":" + std::to_string(c.attr) + ":" +
                    std::to_string(std::bit_cast<uint64_t>(c.tc)) + ",";
        }
        s.cells.push_back(line);
    }
    s.row = term->curs.y;
    s.col = term->curs.x;
    s.wrap_due = term->wrap_due;
    s.replies = replies;
    s.window_title = term->window_title;
    s.icon_title = term->icon_title;
    s.pending = bufchain_size(&term->pending_input);
    return s;
}

TEST_F(SplitFeed, EveryWayOfFeedingGivesTheSameTerminal)
{
    std::mt19937 rng(20261215);
    for (int round = 0; round < 200; round++) {
        std::string stream;
        for (int i = 0; i < 40; i++)
            stream += pieces[rng() % std::size(pieces)];
        SCOPED_TRACE(::testing::PrintToString(stream));

        start(6, 12);
        feed(stream);
        const Snapshot whole = snapshot(term, replies);

        start(6, 12);
        feedBytewise(stream);
        EXPECT_TRUE(snapshot(term, replies) == whole) << "a byte at a time";

        start(6, 12);
        for (size_t at = 0; at < stream.size();) {
            size_t n = std::min<size_t>(1 + rng() % 7, stream.size() - at);
            feed(stream.substr(at, n));
            at += n;
        }
        EXPECT_TRUE(snapshot(term, replies) == whole) << "in random chunks";
    }
}

/* Everything a run could change: each row's cells with their combining characters, line
 * attributes and right-to-left flag, the stored scrollback's bytes, the cursor and its wrap
 * state, what was printed last, the display events' traces (an update due and queued, the view,
 * the cursor blink), and the parser's state with the parameters it collected. */
struct RunSnapshot {
    Snapshot base;
    std::vector<std::string> rows, scrollback;
    uint32_t last_printed;
    bool update_wanted;
    std::vector<int64_t> display; /* update queued, view offset, scrollbar due, blink phase, armed, due in */
    std::vector<uint32_t> params;
    std::vector<int> parser; /* state, count, opened, given, marker */
    std::vector<uint64_t> pen; /* attributes, truecolour, erase cell, classes, SCO set, blinking */

    bool operator==(const RunSnapshot &) const = default;
};

/* clock: the tick clock's time, which the blink's next step is taken from. */
RunSnapshot runSnapshot(Terminal *term, const std::string &replies, uint64_t clock)
{
    RunSnapshot s{snapshot(term, replies),
                  {},
                  {},
                  term->last_printed,
                  term->update_wanted,
                  {term->update_callback.queued, term->view_offset, term->scrollbar_due,
                   term->cursor_blink_phase, term->cursor_blink_armed,
                   term->cursor_blink_armed ? int64_t(term->cursor_blink_at - clock) : 0},
                  {std::begin(term->params), std::end(term->params)},
                  {term->parser_state, term->param_count, term->params_opened, int(term->params_given),
                   term->param_marker},
                  {term->pen_attrs, std::bit_cast<uint64_t>(term->pen_truecolour), term->erase_cell.attr,
                   std::bit_cast<uint64_t>(term->erase_cell.tc), term->compat_classes,
                   uint64_t(term->sco_charset_mode), term->text_blinks}};
    for (int y = 0; y < term->rows; y++) {
        const term_line *line = scrlineptr(term, y);
        std::string row = std::to_string(line->line_attrs) + (line->trusted ? "T" : "") +
                          (line->may_need_bidi ? "B|" : "|");
        for (int x = 0; x < line->cols; x++) {
            const term_cell &c = line->chars[x];
            row += std::to_string(c.chr) + ":" + std::to_string(c.attr);
            for (const term_cell *cc = next_cc(&c); cc; cc = next_cc(cc))
                row += "+" + std::to_string(cc->chr);
            row += ",";
        }
        s.rows.push_back(row);
    }
    for (int i = 0; i < scrollback_count(term->scrollback); i++) {
        const ptrlen stored = scrollback_line(term->scrollback, i);
        s.scrollback.emplace_back(static_cast<const char *>(stored.ptr), stored.len);
    }
    return s;
}

/* Pieces for the run paths: long and short printable runs (some wider than the screen), with
 * the sequences that open and close their gate: wrap off and on, insert mode, line drawing, the
 * alternate screen, a pending wrap, wide and combining characters and UTF-8 of every form. */
std::vector<std::string> runPieces()
{
    std::vector<std::string> out(std::begin(pieces), std::end(pieces));
    for (const char *extra :
         {"The quick brown fox jumps over the lazy dog", "0123456789ab", "x", "hello, world ", "\x1b[1;12H",
          "\x1b[6;10H", "\x1b[3G", "\x1b(B", "\x1b)0", "\x1b[31m", "\x1b[44m", "\r\n",
          /* UTF-8 the decoder does not hand on as it stands */
          "\xef\xbb\xbf", "\xe2\x80\xa8", "\xc2\x9f", "\xe0\x80\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80",
          "\xef\xbf\xbe", "\xef\xbf\xbf", "\xe2\x80\xa9", "\xf0\x8f\xbf\xbf", "\xc1\xbf",
          /* and plain characters at the edges of the forms */
          "\xc2\xa0", "\xdf\xbf", "\xef\xbf\xbd", "\xf0\x90\x80\x80", "\xed\x9f\xbf", "\xee\x80\x80",
          "\xf4\x8f\xbf\xbf", "\xe4\xb8\x80\xe4\xba\x8c\xe4\xb8\x89", "\xce\xb1\xce\xb2",
          /* characters that join the cell before: after a wide one, a
                               * zero-width space, and a chain longer than a cell keeps */
          "\xe4\xb8\xad\xcc\x81\xcc\xa3", "a\xe2\x80\x8b",
          /* parameters: saturated, empty, marked in the middle, given or
                               * not for a window size, and digits past the last one kept */
          "\x1b[99999999999999999999;5H", "\x1b[;;4H", "\x1b[1;?2h", "\x1b[>1;2c", "\x1b[2 q", "\x1b[4:3m",
          "\x1b[8;;9t", "\x1b[8;3t", "\x1b[?25;1049h",
          /* runs with pen changes between them on one row, changes that switch the SCO set
           * (and with it the gate), and sequences that only look like pen changes */
          "wx\x1b[32myz\x1b[1;44m!\x1b[m", "\x1b[0m\x1b[01;34mls\x1b[0m  ", "\x1b[11m", "\x1b[12m",
          "\x1b[10m", "\x1b[1;2:3m", "\x1b[?1m", "\x1b[1 m",
          /* marks after a pen change, on U+FFFD, at column 0, after bases of every length, and
           * a wide character that reaches the margin */
          "\x1b[31m\xcc\x81", "\xef\xbf\xbd\xcc\x81", "\r\xcc\x81",
          "\xce\xb1\xcc\x81\xe4\xb8\xad\xcc\x82\xf0\x9f\x98\x80\xcc\x83\xcc\x84", "abcdefghijk\xe4\xb8\xad",
          /* letters with up to three marks; after a letter's mark, a two-byte letter or a
           * three-byte mark; a right-to-left mark; a lead byte cut short after a letter or its
           * mark, an overlong one; and a row of marked letters past the margin */
          "e\xcc\x81\xcc\x82\xcc\x83", "o\xcc\x88\xce\xb1", "u\xce\xb1\xcc\x81", "i\xcc\x81\xe2\x83\x90",
          "a\xd6\x91\xcc\x81", "y\xcc", "o\xcc\x88\xcc", "n\xc1\x81",
          "a\xcc\x81"
          "b\xcc\x82\xcc\x83"
          "c d\xcc\x84"
          "e\xcc\x85"
          "f\xcc\x86\xcc\x87"
          "gh\xcc\x88"
          "ij\xcc\x89"
          "k\xcc\x8a\xcc\x8b"})
        out.push_back(extra);
    std::string many = "\x1b[";
    for (int i = 0; i < 34; i++)
        many += std::to_string(i % 8) + ";";
    out.push_back(many + "41;7m");
    std::string long_chain = "e";
    for (int i = 0; i < 34; i++)
        long_chain += "\xcc\x81";
    out.push_back(long_chain);
    return out;
}

void SplitFeed::expectRunPathsLeaveWhatBytesLeave(const std::vector<std::string> &parts, unsigned seed,
                                                  const std::function<void(Conf *)> &configure)
{
    std::mt19937 rng(seed);
    for (int round = 0; round < 300; round++) {
        std::string stream;
        for (int i = 0; i < 60; i++)
            stream += parts[rng() % parts.size()];
        SCOPED_TRACE(::testing::PrintToString(stream));

        start(6, 12, configure);
        term->fast_runs = false;
        feedBytewise(stream);
        const RunSnapshot expected = runSnapshot(term, replies, now);

        for (size_t max_chunk : {size_t(0), size_t(1), size_t(5), size_t(40)}) {
            start(6, 12, configure);
            feedInChunks(stream, max_chunk, rng);
            EXPECT_TRUE(runSnapshot(term, replies, now) == expected) << "chunks of " << max_chunk;
        }
    }
}

TEST_F(SplitFeed, TheRunPathLeavesWhatTheByteAtATimePathLeaves)
{
    expectRunPathsLeaveWhatBytesLeave(runPieces(), 20261217);
    // Single-byte lines, where a pen change may switch the SCO set and close the gate.
    expectRunPathsLeaveWhatBytesLeave(
        runPieces(), 20261218, [](Conf *conf) { conf_set_str(conf, CONF_LineCodePage, "ISO-8859-1"); });
}

/* UTF-8 of any scalar. */
std::string utf8Of(uint32_t cp)
{
    if (cp < 0x10000)
        return workloads::utf8(cp);
    return {char(0xF0 | cp >> 18), char(0x80 | (cp >> 12 & 0x3F)), char(0x80 | (cp >> 6 & 0x3F)),
            char(0x80 | (cp & 0x3F))};
}

/* Streams at the edges of the segments the run path writes as it decodes, on a row 12 wide. */
std::vector<std::string> decodedSegmentEdges()
{
    std::string blocks; /* either side of the width table's block boundaries and of its limit */
    for (uint32_t cp : {0x2FFu, 0x300u, 0x36Fu, 0x370u, 0x10FFu, 0x1100u, 0x11FFu, 0x1200u, 0xFE0Fu, 0x1FFFDu,
                        0x20000u, 0xE0100u, 0x2FFFDu, 0x3000u, 0x2FFFu, 0xFFFDu})
        blocks += "a" + utf8Of(cp);
    std::string long_chain = "e";
    for (int i = 0; i < 34; i++)
        long_chain += "\xcc\x81";
    return {/* truncated, overlong, surrogate and out-of-range sequences among marks and wide bases */
            "a\xc3\xa9\xcc\x81\xe0\x80\xaf\xcc\x81\xc1\xbf\xe4\xb8\xad\xed\xa0\x80\xcc\x82\xf4\x90\x80\x80"
            "\xf0\x9f\x98\xc3\xa9\xe4\xb8\xcc\x81\xce\xb1\xcc",
            "\xf0\x8f\xbf\xbf\xcc\x81x\xef\xbf\xbe\xcc\x81\xc2\x9f\xcc\x81\xe2\x80\xa8\xcc\x81\xef\xbb\xbfy",
            /* marks at column 0, after wide bases, on U+FFFD and past a chain's limit */
            "\r\xcc\x81x\xcc\x81\xcc\x82", "\xe4\xb8\xad\xcc\x81\xcc\xa3\xf0\x9f\x98\x80\xcc\x83z\xcc\x84",
            "\xef\xbf\xbd\xcc\x81\xcc\x82" + long_chain + "\xcc\x81" + long_chain,
            /* marks at the right margin, after narrow and wide bases */
            "\x1b[1;11He\xcc\x81"
            "f\xcc\x82g\xcc\x83\xce\xb1\xcc\x84",
            "\x1b[1;11H\xe4\xb8\xad\xcc\x81x\xcc\x82", "\x1b[1;12H\xe4\xb8\xad\xcc\x81y",
            "\x1b[1;10H\xce\xb1\xe4\xb8\xad\xcc\x81\xe4\xb8\x80\xcc\x82",
            /* ending on a coloured wide character's left half, starting on a right half, ending at
             * a padded row's margin */
            "\x1b[31m\xe4\xb8\xad\xcc\x81\xe4\xb8\x80\xcc\x82\xe4\xba\x8c\x1b[44m\r\x1b[1C\xc3\xa9\xcc\x82"
            "\r\x1b[2C\xce\xb1\r\x1b[4C\xce\xb2\xcc\x83\xe4\xb8\xad",
            "\x1b[1;12H\xe4\xb8\xad\x1b[1;11H\xc3\xa9\xce\xb1\xcc\x81", blocks};
}

/* Each stream, with wrapping on and off, fed whole and split in two at every byte on the run
 * path, leaves what the byte-at-a-time path leaves: in UTF-8 with narrow and with wide
 * ambiguous characters, in a single-byte line set, and on a screen just narrowed from 16
 * columns, whose rows (coloured, with a wide character across the new margin) are still wider
 * until they are written. */
TEST_F(SplitFeed, DecodedSegmentsLeaveWhatTheByteAtATimePathLeavesSplitAnywhere)
{
    const struct {
        std::function<void(Conf *)> configure;
        bool narrowed;
    } setups[] = {
        {{}, false},
        {[](Conf *conf) { conf_set_bool(conf, CONF_CJKAmbigWide, true); }, false},
        {[](Conf *conf) { conf_set_str(conf, CONF_LineCodePage, "ISO-8859-1"); }, false},
        {{}, true},
    };
    std::string wide_rows = "\x1b[31m";
    for (int row = 0; row < 6; row++)
        wide_rows += "\r\n0123456789a\xe4\xb8\xad"
                     "cd";
    wide_rows += "\x1b[m\x1b[H";
    for (const std::string &edge : decodedSegmentEdges())
        for (const char *wrap : {"\x1b[?7h", "\x1b[?7l"})
            for (size_t c = 0; c < std::size(setups); c++) {
                const std::string stream = wrap + edge;
                SCOPED_TRACE(::testing::PrintToString(stream) + " setup " + std::to_string(c));
                auto begin = [&](bool fast) {
                    start(6, setups[c].narrowed ? 16 : 12, setups[c].configure);
                    term->fast_runs = fast;
                    if (setups[c].narrowed) {
                        feed(wide_rows);
                        term_size(term, 6, 12, 100);
                    }
                };
                begin(false);
                feedBytewise(stream);
                const RunSnapshot expected = runSnapshot(term, replies, now);
                for (size_t at = 0; at <= stream.size(); at++) {
                    begin(true);
                    feed(stream.substr(0, at));
                    feed(stream.substr(at));
                    EXPECT_TRUE(runSnapshot(term, replies, now) == expected) << "split at " << at;
                }
            }
}

/* Every two-byte sequence's character, after a letter and before a mark, and after a letter's
 * mark, a few to a row: the run path reads their widths from a table of its own, which must give
 * what the byte-at-a-time path gives, with narrow and with wide ambiguous characters. Fed whole
 * and in short chunks, so that some sequences are split. */
TEST_F(SplitFeed, EveryTwoByteCharacterLeavesWhatTheByteAtATimePathLeaves)
{
    std::string stream;
    for (uint32_t cp = 0x80; cp < 0x800; cp++) {
        stream += "a" + utf8Of(cp) + "\xcc\x81" + "b\xcc\x82" + utf8Of(cp);
        if (cp % 3 == 0)
            stream += "\r\n";
    }
    for (bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "wide ambiguous" : "narrow ambiguous");
        auto configure = [wide](Conf *conf) { conf_set_bool(conf, CONF_CJKAmbigWide, wide); };
        start(6, 12, configure);
        term->fast_runs = false;
        feedBytewise(stream);
        const RunSnapshot expected = runSnapshot(term, replies, now);
        std::mt19937 rng(20261220);
        for (size_t max_chunk : {size_t(0), size_t(5)}) {
            start(6, 12, configure);
            feedInChunks(stream, max_chunk, rng);
            EXPECT_TRUE(runSnapshot(term, replies, now) == expected) << "chunks of " << max_chunk;
        }
    }
}

/* CSI sequences at the edges of the CSI run: ':' sub-parameters, private markers and intermediate
 * bytes in every place, numbers around the saturation point and of nine and ten digits, more
 * parameters than are kept, missing ones, controls, DEL, ESC and high bytes inside a sequence,
 * VT52 (where ESC [ is no CSI), DECSCL changing the classes a sequence needs, SGR colour forms
 * cut short, cursor addressing with origin mode and margins, from a pending wrap and from
 * outside the margins, and text that ends in a sequence its run acts on afterwards; between
 * them, text that shows the pen. */
std::vector<std::string> csiEdgePieces()
{
    std::vector<std::string> out = {
        "ab", "x", "\r\n",
        /* sub-parameters, markers, intermediates */
        "\x1b[38:2:1:2:3m", "\x1b[4:3m", "\x1b[1:2;3H", "\x1b[:5H", "\x1b[5:H", "\x1b[?25l", "\x1b[?25h",
        "\x1b[>0c", "\x1b[=1c", "\x1b[=3F", "\x1b[<1;2m", "\x1b[1?m", "\x1b[?1;?2h", "\x1b[2 q", "\x1b[1 m",
        "\x1b[1$m", "\x1b[?m", "\x1b[>1m",
        /* numbers and counts */
        "\x1b[4294967295m", "\x1b[4294967296;3H", "\x1b[123456789;2H", "\x1b[1234567890;2H",
        "\x1b[00000000000000000007m", "\x1b[99999999999999999999999;1H", "\x1b[00000000031m",
        /* missing parameters */
        "\x1b[;5H", "\x1b[;;m", "\x1b[;H", "\x1b[5;H", "\x1b[H", "\x1b[;K", "\x1b[;1m",
        /* bytes inside a sequence that the byte path acts on */
        "\x1b[3\r;4H", "\x1b[1;\b31m", "\x1b[2\x18J", "\x1b[1\x1a;2H", "\x1b[\x1b[m", "\x1b[1\x7fm",
        "\x1b[3\xc3\xa9m",
        "\x1b[\xc2\x9b"
        "5m",
        "\x1b[2\x07K", "\x1b[4\n1m", "\x1b[1;",
        /* VT52 and back */
        "\x1b[?2l", "\x1b<", "\x1b[A",
        "\x1b"
        "A",
        /* compatibility levels */
        "\x1b[61\"p", "\x1b[62\"p", "\x1b[42\"p", "\x1b[0\"p",
        /* SGR */
        "\x1b[38;5m", "\x1b[38;2;1;2m", "\x1b[48;5;300m", "\x1b[38;5;1;48;2;1;2;3;1m", "\x1b[48;2;256;7;9m",
        "\x1b[0;1;2;4;5;6;7;9;21;22;24;25;27;29;39;49m", "\x1b[10m", "\x1b[11m", "\x1b[12;10m",
        "\x1b[90;107m", "\x1b[38;5;130m", "\x1b[1;32m", "\x1b[7m", "\x1b[m",
        /* the other finals the run meets most */
        "\x1b[2J", "\x1b[1J", "\x1b[2K", "\x1b[K", "\x1b[4;2H", "\x1b[2;5r", "\x1b[?6h", "\x1b[?6l",
        "\x1b[6n",
        /* nine and ten digits, zeros, empty and trailing parameters */
        "\x1b[999999999;2H", "\x1b[000000003;000000004H", "\x1b[0000000003;4H", "\x1b[3;1000000000H",
        "\x1b[0;0H", "\x1b[;;;m", "\x1b[31;m", "\x1b[1;99H", "\x1b[99;1H", "\x1b[2;3f", "\x1b[3;4;5H",
        /* addressing from a pending wrap, from outside the margins and in origin mode */
        "abcdefghijkl", "\x1b[1;12Hz", "\x1b[6;12Hyz", "\x1b[6;1H\x1b[2A", "\x1b[1;1H\x1b[3B",
        "\x1b[2;5r\x1b[?6h\x1b[9;3H", "\x1b[3;4r\x1b[6;2H", "\x1b[?6h\x1b[H",
        /* text ending in a sequence that is not a pen change, acted on after it */
        "ab\x1b[3b", "cd\x1b[6n", "ef\x1b[K", "gh\x1b[2;3H", "ij\x1b[8;3t", "kl\x1b[4hmn", "op\x1b[2J",
        "q\x1b[2Ar", "st\x1b[1;31mu\x1b[5Gv", "wx\x1b[3X", "\x1b[1;12Hyz\x1b[1b", "ab\x1b[?25l",
        "cd\x1b[12;3", "e\x1b[1;4\r5m",
        /* cursor moves and line erases between text, which its run acts on and goes on after: onto
         * a wide character's right half, from a pending wrap, before REP, and the run's first */
        "ab\x1b[2;3Hcd\x1b[Kef", "\xe4\xb8\xad\xe4\xb8\x80\x1b[1;2Hx\x1b[1;3H\xce\xb1",
        "abcdefghijkl\x1b[1;1Hm", "a\x1b[1Kb\x1b[2Kc\x1b[0K", "x\x1b[5;1f\x1b[3b", "\x1b[3;3H\x1b[31mw",
        /* a word addressed between wide characters, splitting one at each end, and onto a
         * double-width row; a run of nothing but addressing and pen changes */
        "\x1b[4;1H\xe4\xb8\xad\xe4\xb8\x80\xe4\xb8\x89\x1b[4;2Hab\x1b[4;1Hcde\x1b[4;5Hf",
        "\x1b[2;1H\x1b#6\x1b[2;3Hwide\x1b[2;11Hxyz", "\x1b[5;2H\x1b[32m\x1b[6;12H\x1b[m"};
    std::string many = "\x1b[";
    for (int i = 0; i < 40; i++)
        many += std::to_string(30 + i % 8) + ";";
    out.push_back(many + "4m");
    out.push_back("\x1b[" + std::string(40, '9') + "m");
    return out;
}

TEST_F(SplitFeed, TheCsiRunLeavesWhatTheByteAtATimePathLeavesAtItsEdges)
{
    expectRunPathsLeaveWhatBytesLeave(csiEdgePieces(), 20261219);
    // A line set in which 0x9B is the one-byte CSI and the translator, not UTF-8, decides.
    expectRunPathsLeaveWhatBytesLeave(
        csiEdgePieces(), 20261220, [](Conf *conf) { conf_set_str(conf, CONF_LineCodePage, "ISO-8859-1"); });
    // A blinking cursor, which every display event restarts, and a view that output leaves alone.
    expectRunPathsLeaveWhatBytesLeave(csiEdgePieces(), 20261221, [](Conf *conf) {
        conf_set_bool(conf, CONF_BlinkCur, true);
        conf_set_bool(conf, CONF_ScrollOnDisp, false);
    });
}

/* Rows written under another trust than the terminal's now, which cursor moves then lead text
 * onto, once up to the margin (which the trust moves): either path clears each and gives it the
 * new trust before writing, and stops at the same margin. */
TEST_F(SplitFeed, AnAddressedWordOnARowOfOtherTrustTakesTheNewTrustOnEitherPath)
{
    for (const bool trusted_before : {false, true}) {
        SCOPED_TRACE(trusted_before ? "trusted before" : "untrusted before");
        std::vector<RunSnapshot> ends;
        for (const bool fast : {false, true}) {
            start(6, 12);
            term_set_trust_status(term, trusted_before);
            feed("abcdefgh\r\nmnop\r\nqr");
            term_set_trust_status(term, !trusted_before);
            term->fast_runs = fast;
            const std::string moves = "\x1b[1;3Hxy\x1b[31m\x1b[2;8Hzzzz\x1b[4;2H\x1b[m";
            if (fast)
                feed(moves);
            else
                feedBytewise(moves);
            ends.push_back(runSnapshot(term, replies, now));
        }
        EXPECT_TRUE(ends[0] == ends[1]);
        EXPECT_EQ(ends[1].rows[0].find('T') != std::string::npos, !trusted_before);
    }
}

/* Runs of nothing but cursor addressing and pen changes, with no text after them: the display
 * event the move brings is there all the same. */
TEST_F(SplitFeed, AddressingWithoutTextLeavesTheDisplayEventOnEitherPath)
{
    for (const char *stream : {"\x1b[3;4H", "\x1b[2;2f\x1b[31m", "\x1b[31m\x1b[4;1H\x1b[2;5H"}) {
        SCOPED_TRACE(::testing::PrintToString(std::string(stream)));
        start(6, 12);
        term->fast_runs = false;
        feedBytewise(stream);
        const RunSnapshot expected = runSnapshot(term, replies, now);
        start(6, 12);
        feed(stream);
        EXPECT_TRUE(runSnapshot(term, replies, now) == expected);
        EXPECT_TRUE(term->update_wanted);
    }
}

/* A range left behind with no selection shown (as a cancelled drag leaves it): the run path
 * skips the overlap test only where no write could clear the range, so either path clears it
 * when a character or a mark lands in it and keeps it otherwise. */
TEST_F(SplitFeed, WritingOverALeftoverSelectionRangeClearsItOnEitherPath)
{
    const std::string text = "ab\x1b[31mcd"
                             "e\xcc\x81\r\nxy\x1b[5;2Hz";
    const struct {
        term_pos from, to;
        bool cleared;
    } cases[] = {
        {{0, 3}, {0, 4}, true}, /* a cell after the pen change */
        {{0, 5}, {0, 6}, true}, /* where the cursor stood when the mark came */
        {{1, 1}, {1, 2}, true}, /* the next row */
        {{4, 1}, {4, 2}, true}, /* the cell a cursor move led to */
        {{0, 6}, {0, 9}, false}, /* after the text */
        {{2, 0}, {3, 4}, false}, {{4, 2}, {4, 5}, false}, /* after the addressed letter */
    };
    for (const auto &c : cases)
        for (const bool fast : {false, true}) {
            SCOPED_TRACE(std::to_string(c.from.y) + "," + std::to_string(c.from.x) +
                         (fast ? " fast" : " bytes"));
            start(6, 12);
            term->fast_runs = fast;
            term->selstart = c.from;
            term->selend = c.to;
            feed(text);
            EXPECT_EQ(term->selection_state, SELECTION_NONE);
            EXPECT_EQ(poseq(term->selend, term_pos{0, 0}), c.cleared);
            EXPECT_EQ(poseq(term->selstart, c.cleared ? term_pos{0, 0} : c.from), true);
        }
}

/* The benchmark workloads, small, at a narrow and the usual size. */
std::vector<std::string> payloads(int cols, int rows)
{
    constexpr size_t bytes = 48 * 1024;
    return {workloads::denseScrolling(bytes, cols), workloads::addressedColourWrites(bytes, cols, rows),
            workloads::mixedUnicode(bytes),         workloads::wrappedLog(bytes),
            workloads::lsColour(bytes, cols),       workloads::plainAscii(bytes),
            workloads::denseSgr(bytes, cols),       workloads::vimRedraw(bytes, cols, rows),
            workloads::combiningMarks(bytes)};
}

TEST_F(SplitFeed, PayloadsLeaveTheSameTerminalOnBothPathsAndStoreReferenceEncodings)
{
    std::mt19937 rng(17);
    for (auto [cols, rows] : {std::pair{80, 24}, std::pair{23, 7}}) {
        const std::vector<std::string> all = payloads(cols, rows);
        for (size_t p = 0; p < all.size(); p++) {
            SCOPED_TRACE("payload " + std::to_string(p) + " at " + std::to_string(cols));
            const std::string &payload = all[p];
            start(rows, cols);
            term->fast_runs = false;
            feed(payload);
            const RunSnapshot expected = runSnapshot(term, replies, now);

            start(rows, cols);
            for (size_t at = 0; at < payload.size();) {
                const size_t n = std::min<size_t>(1 + rng() % 4096, payload.size() - at);
                feed(payload.substr(at, n));
                at += n;
                // Every stored line as the reference codec encodes what it holds.
                for (int i = 0; i < scrollback_count(term->scrollback); i++) {
                    const ptrlen encoded = scrollback_line(term->scrollback, i);
                    term_line *line = decompressline_encoded(encoded);
                    const auto *bytes = static_cast<const unsigned char *>(encoded.ptr);
                    const std::vector<unsigned char> stored(bytes, bytes + encoded.len);
                    ASSERT_EQ(reference_codec::encode(line), stored) << "scrollback line " << i;
                    freeline(line);
                }
            }
            EXPECT_TRUE(runSnapshot(term, replies, now) == expected);
        }
    }
}

} // namespace
