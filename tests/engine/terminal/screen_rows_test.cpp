/*
 * Screen rows as lineptr fetches them: once every row has been fetched, whatever changes
 * the screen store (scrolling, a scrolling region, switching screens and back, a store freed
 * and made again, which the allocator may place where the old one was), each row fetched next
 * is the line the store now holds there.
 */
#include "screen_fixture.h"

#include <string>

namespace {

void replaceScreen(Terminal *term)
{
    while (void *line = delpos234(term->screen, 0))
        freeline(static_cast<term_line *>(line));
    freering(term->screen);
    term->screen = newring();
    for (int i = 0; i < term->rows; i++)
        addpos234(term->screen, newline(term->cols, blank_cell), i);
}

struct store_change {
    const char *name;
    void (*apply)(Terminal *term);
};

const store_change changes[] = {
    {"ScrollUp", [](Terminal *t) { scroll(t, 0, t->rows - 1, 1, true); }},
    {"ScrollDown", [](Terminal *t) { scroll(t, 0, t->rows - 1, -1, false); }},
    {"ScrollRegion", [](Terminal *t) { scroll(t, 1, 2, 1, false); }},
    {"ToAlternate", [](Terminal *t) { swap_screen(t, true, false, false); }},
    {"ToAlternateAndBack",
     [](Terminal *t) {
         swap_screen(t, true, false, false);
         swap_screen(t, false, false, false);
     }},
    {"StoreMadeAgain", replaceScreen},
};

class ScreenRows : public ScreenTest, public ::testing::WithParamInterface<store_change> {};

TEST_P(ScreenRows, EachRowIsTheLineTheStoreHoldsNow)
{
    for (int y = 0; y < term->rows; y++) {
        move(term, 0, y, CLIP_NONE);
        type(std::u32string(U"row") + char32_t('0' + y));
    }
    GetParam().apply(term);
    for (int y = 0; y < term->rows; y++)
        EXPECT_EQ(lineptr(term, y), index234(term->screen, y)) << "row " << y;

    // And again after a second change, now that the cache has been filled from the first.
    GetParam().apply(term);
    for (int y = 0; y < term->rows; y++)
        EXPECT_EQ(scrlineptr(term, y), index234(term->screen, y)) << "row " << y;
}

INSTANTIATE_TEST_SUITE_P(Screen, ScreenRows, ::testing::ValuesIn(changes),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
