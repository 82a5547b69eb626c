/*
 * A small terminal for the screen-model tests: a Terminal with the built-in configuration,
 * both screens and an empty scrollback of the asked size, a counting update callback, and
 * helpers that type text and read rows back as UTF-8.
 */
#pragma once

#include "base/memory.h"
#include "base/strbuf.h"
#include "base/ring.h"
#include "conf/conf.h"
#include "runtime/callback.h"
#include "runtime/timer.h"
#include "settings/settings.h"
#include "terminal/edit.h"
#include "terminal/screen_lines.h"
#include "terminal/screen_state.h"
#include "terminal/term_line.h"
#include "terminal/terminal.h"
#include "text/utf8.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

class ScreenTest : public ::testing::Test {
protected:
    Terminal *term = nullptr;
    static inline int updates_run = 0;

    static void countUpdate(void *) { updates_run++; }
    static void noTimer(void *, uint64_t) {}

    /* A rows x cols terminal, built the way the lifecycle builds one. */
    void make(int rows, int cols, int savelines = 100)
    {
        destroy();
        term = snew(Terminal);
        memset(term, 0, sizeof *term);
        term->conf = conf_new();
        load_open_settings(nullptr, term->conf);
        term_screen_init(term);
        copy_screen_settings_from_conf(term);
        term->trusted = false;
        term->rows = rows;
        term->cols = cols;
        term->savelines = savelines;
        term->screen = newring();
        term->alternate_screen = newring();
        term->scrollback = scrollback_new();
        for (int i = 0; i < rows; i++) {
            addpos234(term->screen, newline(cols, blank_cell), i);
            addpos234(term->alternate_screen, newline(cols, blank_cell), i);
        }
        term->tab_stops = snewn(size_t(cols), unsigned char);
        power_on_screen_state(term);
        term->update_callback = IdempotentCallback{countUpdate, term, false};
        term->timer_callback = noTimer;
        updates_run = 0;
    }

    void SetUp() override { make(4, 10); }

    void TearDown() override { destroy(); }

    void destroy()
    {
        if (!term)
            return;
        delete_callbacks_for_context(term);
        expire_timer_context(term);
        term_screen_free(term);
        conf_free(term->conf);
        sfree(term);
        term = nullptr;
    }

    /* Types text: ASCII as line-character-set bytes, everything else as code points. */
    void type(const std::u32string &text)
    {
        for (char32_t c : text)
            term_display_graphic_char(term, c < 0x80 ? CHARSET_ASCII | c : uint32_t(c));
    }

    /* Row y as UTF-8: tagged bytes as themselves, continuation cells left out, combining
     * characters after their base. */
    std::string row(int y)
    {
        term_line *line = lineptr(term, y);
        strbuf *sb = strbuf_new();
        for (int x = 0; x < line->cols; x++) {
            const term_cell *c = &line->chars[x];
            if (c->chr != UCSWIDE)
                putChar(sb, is_tagged_byte(c->chr) ? c->chr & 0xFF : c->chr);
            for (c = next_cc(c); c; c = next_cc(c))
                putChar(sb, c->chr);
        }
        unlineptr(line);
        std::string s(sb->text, sb->len);
        strbuf_free(sb);
        return s;
    }

    /* The row without its trailing spaces. */
    std::string text(int y)
    {
        std::string s = row(y);
        s.erase(s.find_last_not_of(' ') + 1);
        return s;
    }

    term_cell cell(int y, int x) { return scrlineptr(term, y)->chars[x]; }
    uint16_t lineAttrs(int y) { return scrlineptr(term, y)->line_attrs; }
    int scrollbackCount() { return scrollback_count(term->scrollback); }

private:
    static void putChar(strbuf *sb, uint64_t c)
    {
        BinarySink_put_utf8_char(BinarySink_UPCAST(sb), uint32_t(c));
    }
};
