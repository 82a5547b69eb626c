/*
 * A terminal handle for the bridge tests, with helpers that drive its window slots the way the
 * emulator's paint pass does.
 */
#pragma once

#include "bridge/kx_terminal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class BridgeHandle : public ::testing::Test {
protected:
    void SetUp() override { t = handle_create(80, 24); }
    void TearDown() override { handle_destroy(t); }

    /* Sets palette entry index to a recognisable colour. */
    void set_palette(int index, uint32_t rgb24)
    {
        rgb c = {uint8_t(rgb24 >> 16), uint8_t(rgb24 >> 8), uint8_t(rgb24)};
        t->win.vt->palette_set(&t->win, unsigned(index), 1, &c);
    }
    void draw(int x, int y, const std::u32string &text, unsigned long attrs, int lattr = 0,
              truecolour tc = truecolour_none)
    {
        std::vector<uint32_t> chars(text.begin(), text.end());
        t->win.vt->draw_text(&t->win, x, y, chars.data(), int(chars.size()), attrs, lattr, tc);
    }
    const kx_cell &cell(int x, int y) { return *kx_terminal_cell(t, x, y); }

    kx_terminal *t = nullptr;
};

/* An attribute word with palette indexes fg and bg and the given flags. */
inline unsigned long attrs_of(unsigned fg, unsigned bg, unsigned long flags = 0)
{
    return fg << ATTR_FG_SHIFT | bg << ATTR_BG_SHIFT | flags;
}
