/*
 * A terminal made by term_init on the built-in configuration, untrusted as the bridge makes it,
 * drawing on a fake window that records every slot call (draw runs, cursor, palette, titles,
 * scroll bar), with a fake tick clock that the tests move by hand, and helpers that type text
 * and run engine ticks.
 */
#pragma once

#include "base/memory.h"
#include "charset/line_charset.h"
#include "conf/conf.h"
#include "platform/clock.h"
#include "runtime/callback.h"
#include "runtime/tick.h"
#include "runtime/timer.h"
#include "settings/settings.h"
#include "terminal/display_events.h"
#include "terminal/edit.h"
#include "terminal/lifecycle.h"
#include "terminal/palette.h"
#include "terminal/term_line.h"
#include "terminal/term_window.h"
#include "terminal/terminal.h"
#include "terminal/update.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

struct DrawCall {
    int x, y;
    std::u32string text;
    uint32_t attrs;
    int line_attrs;
    truecolour tc;
    bool cursor; /* a draw_cursor call */
};

struct FakeWindow {
    TermWin win;
    std::vector<DrawCall> draws;
    int passes = 0; /* draw_start calls that were allowed */
    bool refuse = false; /* draw_start refuses */
    int char_width = 1;
    int cursor_x = -1, cursor_y = -1;
    int sb_total = -1, sb_start = -1, sb_page = -1;
    std::vector<std::pair<unsigned, std::vector<rgb>>> palette_calls;
    std::vector<std::string> titles, icon_titles;
    std::vector<std::pair<unsigned, uint32_t>> overrides; /* set on every override request */
    std::vector<std::string> requests; /* window operations, as short texts */
    bool raw_mouse = true;
    std::vector<std::array<int, 3>> moves; /* top, bottom, lines of each move_rows call */

    static FakeWindow *of(TermWin *w) { return reinterpret_cast<FakeWindow *>(w); }
    static void record(TermWin *w, bool cursor, int x, int y, const uint32_t *text, int len,
                       unsigned long attrs, int line_attrs, truecolour tc)
    {
        of(w)->draws.push_back(
            DrawCall{x, y, std::u32string(text, text + len), uint32_t(attrs), line_attrs, tc, cursor});
    }
    static const window_vtable vtable;
};

inline const window_vtable FakeWindow::vtable = {
    [](TermWin *w) {
        if (of(w)->refuse)
            return false;
        of(w)->passes++;
        return true;
    },
    [](TermWin *w, int x, int y, const uint32_t *t, int n, unsigned long a, int la, truecolour tc) {
        record(w, false, x, y, t, n, a, la, tc);
    },
    [](TermWin *w, int x, int y, const uint32_t *t, int n, unsigned long a, int la, truecolour tc) {
        record(w, true, x, y, t, n, a, la, tc);
    },
    [](TermWin *, int, int) {},
    [](TermWin *w, int) { return of(w)->char_width; },
    [](TermWin *) {},
    [](TermWin *w, int x, int y) {
        of(w)->cursor_x = x;
        of(w)->cursor_y = y;
    },
    [](TermWin *w, bool on) { of(w)->raw_mouse = on; },
    [](TermWin *w, bool on) { of(w)->requests.push_back(on ? "pointer raw" : "pointer"); },
    [](TermWin *w, int total, int start, int page) {
        of(w)->sb_total = total;
        of(w)->sb_start = start;
        of(w)->sb_page = page;
    },
    [](TermWin *, int) {},
    [](TermWin *, int, const uint32_t *, const int *, const truecolour *, int, bool) {},
    [](TermWin *, int) {},
    [](TermWin *w) { of(w)->requests.push_back("refresh"); },
    [](TermWin *w, int cw, int ch) {
        of(w)->requests.push_back("resize " + std::to_string(cw) + "x" + std::to_string(ch));
    },
    [](TermWin *w, int pw, int ph) {
        of(w)->requests.push_back("pixels " + std::to_string(pw) + "x" + std::to_string(ph));
    },
    1,
    [](TermWin *w, const char *t, int) { of(w)->titles.push_back(t); },
    [](TermWin *w, const char *t, int) { of(w)->icon_titles.push_back(t); },
    [](TermWin *w, bool on) { of(w)->requests.push_back(on ? "minimise" : "restore"); },
    [](TermWin *w, bool on) { of(w)->requests.push_back(on ? "maximise" : "unmaximise"); },
    [](TermWin *w, int x, int y) {
        of(w)->requests.push_back("move " + std::to_string(x) + "," + std::to_string(y));
    },
    [](TermWin *w, bool top) { of(w)->requests.push_back(top ? "raise" : "lower"); },
    [](TermWin *w, unsigned start, unsigned n, const rgb *c) {
        of(w)->palette_calls.emplace_back(start, std::vector<rgb>(c, c + n));
    },
    [](TermWin *w, Terminal *term) {
        for (auto [index, colour] : of(w)->overrides)
            term_palette_override(term, index, colour);
    },
    [](TermWin *, size_t) {},
};

class PaintTest : public ::testing::Test {
protected:
    FakeWindow window;
    Conf *conf = nullptr;
    line_charset_tables tables{};
    Terminal *term = nullptr;
    static inline uint64_t now = 1000000;
    static uint64_t fakeTicks() { return now; }

    void SetUp() override
    {
        window.win.vt = &FakeWindow::vtable;
        set_tick_source(fakeTicks);
        conf = conf_new();
        load_open_settings(nullptr, conf);
        conf_set_str(conf, CONF_LineCodePage, "UTF-8");
        configure(conf);
    }

    /* A hook for fixtures that change the configuration before the terminal exists. */
    virtual void configure(Conf *) {}

    void make(int rows, int cols, int savelines = 100)
    {
        destroy();
        init_ucs_generic(conf, &tables);
        term = term_init(conf, &tables, &window.win);
        term_set_trust_status(term, false); /* as the bridge does: output is never trusted */
        term_size(term, rows, cols, savelines);
        settle();
    }

    void TearDown() override
    {
        destroy();
        conf_free(conf);
        set_tick_source(nullptr);
    }

    void destroy()
    {
        if (term)
            term_free(term);
        term = nullptr;
    }

    /* Types text: ASCII as line-character-set bytes, everything else as code points. */
    void type(const std::u32string &text)
    {
        for (char32_t c : text)
            term_display_graphic_char(term, c < 0x80 ? CHARSET_ASCII | c : uint32_t(c));
    }

    /* Moves the fake clock on by ms, one millisecond and one engine tick at a time. */
    void advance(int ms)
    {
        for (int i = 0; i < ms; i++) {
            now++;
            while (run_engine_tick()) {
            }
        }
    }

    /* Runs pending work until the clock has passed every cooldown, then forgets the calls. */
    void settle()
    {
        advance(UPDATE_COOLDOWN_MS + 1);
        window.draws.clear();
        window.palette_calls.clear();
        window.requests.clear();
        window.passes = 0;
    }

    /* Draws of text (not of the cursor) in the order they were made. */
    std::vector<DrawCall> textDraws() const
    {
        std::vector<DrawCall> out;
        for (const DrawCall &d : window.draws)
            if (!d.cursor)
                out.push_back(d);
        return out;
    }
};
