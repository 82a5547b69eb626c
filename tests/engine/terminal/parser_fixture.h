/*
 * A terminal for the byte-parser tests: the screen fixture plus the parser's fields, the
 * UTF-8 line character set, a window that counts bells and takes requests, and a reply channel
 * that collects what the terminal sends. Cases run twice, fed whole and one byte at a time.
 */
#pragma once

#include "screen_fixture.h"

#include "charset/line_charset.h"
#include "terminal/parser.h"
#include "terminal/term_window.h"

#include <functional>
#include <string>
#include <vector>

/* One byte-stream case: input, then the screen (trailing blank rows dropped), cursor and
 * replies it must leave. */
struct StreamCase {
    const char *name;
    std::string input;
    std::vector<std::string> screen;
    int row, col;
    std::string reply;
};

class ParserTest : public ScreenTest {
protected:
    struct FakeWindow {
        TermWin win;
        int bells = 0;
        int last_bell_mode = -1;
        size_t unthrottled = SIZE_MAX;
    };

    line_charset_tables tables;
    FakeWindow window;
    std::string replies;

    static FakeWindow *fake(TermWin *win) { return reinterpret_cast<FakeWindow *>(win); }
    static void bell(TermWin *win, int mode)
    {
        fake(win)->bells++;
        fake(win)->last_bell_mode = mode;
    }
    static void unthrottle(TermWin *win, size_t size) { fake(win)->unthrottled = size; }
    static void resize_pixels(TermWin *, int, int) {}
    static void collect(void *ctx, const void *data, int len, bool)
    {
        static_cast<std::string *>(ctx)->append(static_cast<const char *>(data), size_t(len));
    }

    static inline const window_vtable fake_vtable = [] {
        window_vtable vt{};
        vt.bell = bell;
        vt.unthrottle = unthrottle;
        vt.request_resize_pixels = resize_pixels;
        vt.async_reports = 1;
        return vt;
    }();

    /* A rows x cols terminal with the parser; configure, if given, edits the Conf first. */
    void start(int rows, int cols, const std::function<void(Conf *)> &configure = {})
    {
        if (term)
            term_parser_free(term);
        make(rows, cols);
        conf_set_str(term->conf, CONF_LineCodePage, "UTF-8");
        conf_set_bool(term->conf, CONF_UTF8Override, false);
        if (configure)
            configure(term->conf);
        copy_screen_settings_from_conf(term);
        init_ucs_generic(term->conf, &tables);
        term->ucsdata = &tables;
        window = FakeWindow{};
        window.win.vt = &fake_vtable;
        term->win = &window.win;
        replies.clear();
        term->ldisc_send = collect;
        term->ldisc = &replies;
        term_parser_init(term);
        copy_parser_settings_from_conf(term);
        term->cursor_shown = true;
    }

    void SetUp() override { start(4, 10); }
    void TearDown() override
    {
        if (term)
            term_parser_free(term);
        destroy();
    }

    size_t feed(const std::string &bytes) { return term_data(term, bytes.data(), bytes.size()); }
    void feed_bytewise(const std::string &bytes)
    {
        for (char c : bytes)
            term_data(term, &c, 1);
    }

    /* Row y as text: tagged bytes as themselves, except line-drawing bytes, which show as
     * "{x}" (the error character is "{a}"); continuation cells left out. */
    std::string shown(int y)
    {
        term_line *line = lineptr(term, y);
        strbuf *sb = strbuf_new();
        for (int x = 0; x < line->cols; x++) {
            uint64_t c = line->chars[x].chr;
            if (c == UCSWIDE)
                continue;
            if (charset_tag(c) == CHARSET_LINE_DRAWING) {
                put_fmt(sb, "{%c}", char(c & 0xFF));
                continue;
            }
            BinarySink_put_utf8_char(BinarySink_UPCAST(sb),
                                     uint32_t(is_tagged_byte(c) ? c & 0xFF : c));
        }
        unlineptr(line);
        std::string s(sb->text, sb->len);
        strbuf_free(sb);
        s.erase(s.find_last_not_of(' ') + 1);
        return s;
    }

    std::vector<std::string> screen()
    {
        std::vector<std::string> rows;
        for (int y = 0; y < term->rows; y++)
            rows.push_back(shown(y));
        while (!rows.empty() && rows.back().empty())
            rows.pop_back();
        return rows;
    }

    /* Runs each case on a fresh rows x cols terminal, fed whole and then one byte at a time. */
    void run_cases(const std::vector<StreamCase> &cases, int rows, int cols,
                   const std::function<void(Conf *)> &configure = {})
    {
        for (const StreamCase &c : cases)
            for (bool bytewise : {false, true}) {
                SCOPED_TRACE(std::string(c.name) + (bytewise ? " (a byte at a time)" : ""));
                start(rows, cols, configure);
                if (bytewise)
                    feed_bytewise(c.input);
                else
                    feed(c.input);
                EXPECT_EQ(screen(), c.screen);
                EXPECT_EQ(term->curs.y, c.row);
                EXPECT_EQ(term->curs.x, c.col);
                EXPECT_EQ(replies, c.reply);
            }
    }
};
