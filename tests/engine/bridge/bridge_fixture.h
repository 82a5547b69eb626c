/*
 * A terminal handle for the bridge tests, with helpers that drive its window slots the way the
 * emulator's paint pass does.
 */
#pragma once

#include "bridge/kx_terminal.h"
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class BridgeHandle : public ::testing::Test {
protected:
    void SetUp() override
    {
        set_tick_source(fakeTicks);
        t = kx_terminal_new(80, 24);
    }
    void TearDown() override
    {
        kx_terminal_free(t);
        set_tick_source(nullptr);
    }

    /* Feeds text and runs the engine until its queued work is done. */
    void feed(const std::string &bytes)
    {
        kx_terminal_feed(t, bytes.data(), bytes.size());
        settle();
    }
    /* Updates run at most once per 20 ms cooldown, so a settled screen takes one cooldown. */
    void settle()
    {
        kx_terminal_tick();
        waitOutCooldown();
        for (int i = 0; i < 4; i++)
            kx_terminal_tick();
    }
    /* The engine's timers run on a fake clock that only this moves. */
    static void waitOutCooldown() { now += 25; }
    static inline uint64_t now = 1000000;
    static uint64_t fakeTicks() { return now; }
    std::string rowText(int y)
    {
        std::string s;
        for (int x = 0; x < t->cols; x++)
            s += kx_terminal_cell(t, x, y)->text[0] ? kx_terminal_cell(t, x, y)->text : " ";
        return s.substr(0, s.find_last_not_of(' ') + 1);
    }
    std::string takeOutput()
    {
        std::string out(kx_terminal_pending_output(t), '\0');
        out.resize(kx_terminal_take_output(t, out.data(), out.size()));
        return out;
    }

    /* Sets palette entry index to a recognisable colour. */
    void setPalette(int index, uint32_t rgb24)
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
inline unsigned long attrsOf(unsigned fg, unsigned bg, unsigned long flags = 0)
{
    return fg << ATTR_FG_SHIFT | bg << ATTR_BG_SHIFT | flags;
}
