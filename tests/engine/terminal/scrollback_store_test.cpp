/*
 * The scrollback's line storage: lines keep their bytes and their places whatever order the
 * others leave in (oldest first as the scrollback evicts, newest first as a growing screen takes
 * them back, or both while lines keep arriving), lines longer than a block and empty ones are
 * stored too, every kind of line comes back as it went in, and the blocks go back as they
 * empty, also while a full scrollback keeps evicting.
 */
#include "terminal/scrollback_store.h"
#include "terminal/compressed_line.h"
#include "terminal/term_line.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr size_t BLOCK = 32 * 1024;

/* Line i's length and bytes, so a line is checked without keeping a copy of it. */
size_t lengthOf(size_t i)
{
    if (i % 11 == 5)
        return 0;
    return i % 7 == 3 ? 40000 + i : 1 + i * 37 % 150;
}
unsigned char byteOf(size_t i, size_t at) { return static_cast<unsigned char>(i * 131 + at * 7); }

void push(scrollback_store *store, size_t i)
{
    static unsigned char bytes[64 * 1024];
    const size_t len = lengthOf(i);
    for (size_t at = 0; at < len; at++)
        bytes[at] = byteOf(i, at);
    scrollback_push(store, make_ptrlen(bytes, len));
}

bool intact(ptrlen line, size_t i)
{
    if (line.len != lengthOf(i) || !line.ptr)
        return false;
    const auto *data = static_cast<const unsigned char *>(line.ptr);
    for (size_t at = 0; at < line.len; at++)
        if (data[at] != byteOf(i, at))
            return false;
    return true;
}

enum class order { oldest_first, newest_first, from_both_ends };

struct release_case {
    const char *name;
    order how;
};

class ReleaseOrder : public ::testing::TestWithParam<release_case> {};

TEST_P(ReleaseOrder, LinesKeepTheirBytesAndPlacesAndTheBlocksGoBack)
{
    constexpr size_t count = 3000;
    size_t lo = 0, hi = count; /* lines lo..hi-1 are stored, line lo at index 0 */
    scrollback_store *store = scrollback_new();
    for (size_t i = 0; i < count; i++)
        push(store, i);
    std::mt19937 rng(1);
    for (size_t step = 0; lo < hi; step++) {
        ASSERT_EQ(size_t(scrollback_count(store)), hi - lo);
        const size_t middle = lo + rng() % (hi - lo);
        ASSERT_TRUE(intact(scrollback_line(store, int(middle - lo)), middle)) << "line " << middle;
        const bool oldest = GetParam().how == order::oldest_first ||
                            (GetParam().how == order::from_both_ends && step % 2 == 0);
        if (oldest) {
            ASSERT_TRUE(intact(scrollback_line(store, 0), lo));
            scrollback_drop_oldest(store);
            lo++;
        } else {
            ASSERT_TRUE(intact(scrollback_line(store, int(hi - lo - 1)), hi - 1));
            scrollback_drop_newest(store);
            hi--;
        }
        // A line stored now takes the room the dropped ones left, without touching the others.
        if (step % 500 == 0) {
            const size_t n = count + step;
            push(store, n);
            ASSERT_TRUE(intact(scrollback_line(store, scrollback_count(store) - 1), n));
            scrollback_drop_newest(store);
        }
    }
    EXPECT_EQ(scrollback_count(store), 0);
    EXPECT_EQ(scrollback_line(store, 0).ptr, nullptr);
    EXPECT_LE(scrollback_mapped_bytes(store), BLOCK);
    scrollback_free(store);
}

INSTANTIATE_TEST_SUITE_P(Store, ReleaseOrder,
                         ::testing::Values(release_case{"OldestFirst", order::oldest_first},
                                           release_case{"NewestFirst", order::newest_first},
                                           release_case{"FromBothEnds", order::from_both_ends}),
                         [](const auto &info) { return std::string(info.param.name); });

/* A full scrollback: each new line evicts the oldest, and blocks go as they empty, so the store
 * maps the kept lines (with a start offset each) and about two blocks more, however many lines
 * went through. */
TEST(Store, AFullScrollbackMapsOnlyItsKeptLines)
{
    constexpr size_t kept = 2000, through = 60000, len = 60;
    scrollback_store *store = scrollback_new();
    size_t peak = 0;
    for (size_t i = 0; i < through; i++) {
        if (i >= kept)
            scrollback_drop_oldest(store);
        std::vector<unsigned char> line(len, static_cast<unsigned char>(i));
        scrollback_push(store, make_ptrlen(line.data(), len));
        peak = std::max(peak, scrollback_mapped_bytes(store));
    }
    EXPECT_LE(peak, kept * (len + 2) + 3 * BLOCK);
    for (int i = 0; i < int(kept); i++) {
        const ptrlen line = scrollback_line(store, i);
        ASSERT_EQ(line.len, len);
        EXPECT_EQ(*static_cast<const unsigned char *>(line.ptr),
                  static_cast<unsigned char>(through - kept + size_t(i)));
    }
    while (scrollback_count(store) > 0)
        scrollback_drop_oldest(store);
    EXPECT_LE(scrollback_mapped_bytes(store), BLOCK);
    scrollback_free(store);
}

term_line *lineOf(int cols, const std::function<term_cell(int)> &cell, uint16_t attrs = 0,
                  bool trusted = false)
{
    term_line *line = newline(cols, blank_cell);
    for (int x = 0; x < cols; x++)
        line->chars[x] = cell(x);
    line->line_attrs = attrs;
    line->trusted = trusted;
    return line;
}

term_cell ascii(int x)
{
    return term_cell{CHARSET_ASCII | uint32_t('a' + x % 26), ATTR_DEFAULT_COLOURS, truecolour_none, 0};
}

struct line_kind {
    const char *name;
    std::function<term_line *()> make;
};

const line_kind kinds[] = {
    {"blank", [] { return newline(80, blank_cell); }},
    {"no columns", [] { return newline(0, blank_cell); }},
    {"plain text", [] { return lineOf(80, ascii); }},
    {"sixteen colours",
     [] {
         return lineOf(80, [](int x) {
             term_cell c = ascii(x);
             c.attr = uint32_t(x / 8 % 8) | (COLOUR_DEFAULT_BG << ATTR_BG_SHIFT) | ATTR_BOLD;
             return c;
         });
     }},
    {"truecolour",
     [] {
         return lineOf(80, [](int x) {
             term_cell c = ascii(x);
             c.tc = {{1, uint8_t(x), 2, 3}, {1, 4, uint8_t(x * 3), 6}};
             return c;
         });
     }},
    {"combining marks",
     [] {
         term_line *line = lineOf(80, ascii);
         for (int x = 0; x < 80; x += 3) {
             add_cc(line, x, 0x301);
             if (x % 2)
                 add_cc(line, x, 0x323);
         }
         return line;
     }},
    {"wide characters",
     [] {
         return lineOf(80, [](int x) {
             return term_cell{x % 2 ? UCSWIDE : 0x4E00u + uint32_t(x), ATTR_DEFAULT_COLOURS | ATTR_WIDE,
                              truecolour_none, 0};
         });
     }},
    {"trusted and wrapped", [] { return lineOf(80, ascii, LINE_WRAPPED | LINE_WRAPPED_PADDED, true); }},
    {"double width", [] { return lineOf(40, ascii, LINE_DOUBLE_TOP); }},
    {"longer than a block",
     [] {
         return lineOf(3000, [](int x) {
             term_cell c{0x10000u + uint32_t(x) * 977, uint32_t(x) & 0x3FFFFFF, {}, 0};
             c.tc = {{1, uint8_t(x), uint8_t(x >> 8), 9}, {1, 7, uint8_t(x * 5), uint8_t(x)}};
             return c;
         });
     }},
};

void expectSameLine(const term_line *back, const term_line *line)
{
    ASSERT_EQ(back->cols, line->cols);
    EXPECT_EQ(back->line_attrs, line->line_attrs);
    EXPECT_EQ(back->trusted, line->trusted);
    for (int x = 0; x < line->cols; x++)
        ASSERT_TRUE(term_cells_equal(&back->chars[x], &line->chars[x])) << "column " << x;
}

/* Every kind of line, stored many times over so that each meets block boundaries and the
 * blocks of its own, comes back cell for cell from whichever index it went to, before and after
 * lines leave from both ends. */
TEST(Store, EveryKindOfLineComesBackAsItWentIn)
{
    std::vector<term_line *> lines;
    std::vector<std::vector<unsigned char>> encodings;
    for (const line_kind &kind : kinds) {
        lines.push_back(kind.make());
        const ptrlen encoded = compressline_encode(lines.back());
        const auto *bytes = static_cast<const unsigned char *>(encoded.ptr);
        encodings.emplace_back(bytes, bytes + encoded.len);
    }
    EXPECT_GT(encodings.back().size(), BLOCK) << "the long line must need a block of its own";

    constexpr int copies = 400;
    const int n = int(std::size(kinds));
    scrollback_store *store = scrollback_new();
    for (int i = 0; i < copies * n; i++)
        scrollback_push(store, compressline_encode(lines[size_t(i * 7 % n)]));
    auto check = [&](int first) {
        for (int at = 0; at < scrollback_count(store); at++) {
            const size_t k = size_t((first + at) * 7 % n);
            SCOPED_TRACE(std::string(kinds[k].name) + " at index " + std::to_string(at));
            const ptrlen stored = scrollback_line(store, at);
            const auto *bytes = static_cast<const unsigned char *>(stored.ptr);
            ASSERT_EQ(std::vector<unsigned char>(bytes, bytes + stored.len), encodings[k]);
            term_line *back = decompressline_encoded(stored);
            expectSameLine(back, lines[k]);
            freeline(back);
            if (HasFatalFailure())
                return;
        }
    };
    check(0);
    for (int i = 0; i < 3 * n + 1; i++) {
        scrollback_drop_oldest(store);
        scrollback_drop_newest(store);
    }
    check(3 * n + 1);
    scrollback_free(store);
    for (term_line *line : lines)
        freeline(line);
}

} // namespace
