/*
 * The parser keeps all its state between feeds: random streams built from pieces of every
 * sequence family give the same cells, attributes, cursor, titles and replies whether they
 * are fed whole, a byte at a time or in random chunks.
 */
#include "parser_fixture.h"

#include <random>

namespace {

using SplitFeed = ParserTest;

const char *const pieces[] = {
    "abc", "\xc3\xa9", "\xe4\xb8\xad", "\xcc\x81", "\xc3", "\x80", "\xf0\x9f\x98\x80", "\r", "\n",
    "\b", "\t", "\x07", "\x0e", "\x0f", "\x7f", "\x1b", "\x1b[", "\x1b[2J", "\x1b[3;5H",
    "\x1b[1;31;48;5;200m", "\x1b[38;2;1;2;3m", "\x1b[m", "\x1b[?7l", "\x1b[?7h", "\x1b[4h",
    "\x1b[4l", "\x1b[2;3r", "\x1b[r", "\x1b[6n", "\x1b[c", "\x1b[5@", "\x1b[3P", "\x1b[2L",
    "\x1b[M", "\x1b[3X", "\x1b[K", "\x1b[1K", "\x1b[S", "\x1b[T", "\x1b[3b", "\x1b" "7",
    "\x1b" "8", "\x1b" "D", "\x1b" "M", "\x1b" "E", "\x1b(0", "\x1b(B", "\x1b#6", "\x1b#8",
    "\x1b]2;title", "\x1b]0;x\x07", "\x1b\\", "\x1bPq", "\xc2\x9c", "\x1b[?1049h",
    "\x1b[?1049l", "\x1b[?2l", "\x1bY%%", "\x1b" "A", "\x1b<", "\x1b[18t", "\x1b[21t",
    "\x1b[?25l", "\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18;19;20;21;22;23;24;25;26;27;"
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
                    std::to_string(c.tc.fg.enabled) + std::to_string(c.tc.fg.r) + ",";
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
        feed_bytewise(stream);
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

}  // namespace
