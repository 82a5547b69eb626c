/*
 * A terminal for the byte-parser tests, made by term_init as the bridge makes one, with the
 * screen fixture's row readers, the paint tests' fake window (which here also counts bells),
 * and a reply channel that collects what the terminal sends. Cases run twice, fed whole and
 * one byte at a time.
 */
#pragma once

#include "screen_fixture.h"

#include "paint_fixture.h"

#include "charset/line_charset.h"
#include "runtime/tick.h"
#include "terminal/lifecycle.h"
#include "terminal/parser.h"
#include "terminal/term_window.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

/* One byte-stream case: input, then the screen (trailing blank rows dropped), cursor and
 * replies it must leave, and, when given, the attribute word of the top left cell. */
struct StreamCase {
    const char *name;
    std::string input;
    std::vector<std::string> screen;
    int row, col;
    std::string reply;
    std::optional<uint64_t> attr = std::nullopt;
};

class ParserTest : public ScreenTest {
protected:
    /* The paint tests' fake window, which also counts bells and keeps the unthrottle size. */
    struct ParserWindow {
        FakeWindow fake;
        int bells = 0;
        int last_bell_mode = -1;
        size_t unthrottled = SIZE_MAX;
    };
    static ParserWindow *of(TermWin *win) { return reinterpret_cast<ParserWindow *>(win); }
    static void collect(void *ctx, const void *data, int len, bool)
    {
        static_cast<std::string *>(ctx)->append(static_cast<const char *>(data), size_t(len));
    }
    static inline const window_vtable parser_vtable = [] {
        window_vtable vt = FakeWindow::vtable;
        vt.bell = [](TermWin *w, int mode) {
            of(w)->bells++;
            of(w)->last_bell_mode = mode;
        };
        vt.unthrottle = [](TermWin *w, size_t size) { of(w)->unthrottled = size; };
        return vt;
    }();

    line_charset_tables tables;
    ParserWindow window;
    static inline uint64_t now = 1000000; /* the tick clock, moved by hand */
    std::string replies;

    /* A rows x cols terminal made as the bridge makes one: term_init on the built-in
     * configuration with UTF-8 lines, untrusted, sized, with the reply channel collected.
     * configure, if given, edits the configuration first. */
    void start(int rows, int cols, const std::function<void(Conf *)> &configure = {})
    {
        stop();
        set_tick_source([] { return now; });
        Conf *conf = conf_new();
        load_open_settings(nullptr, conf);
        conf_set_str(conf, CONF_LineCodePage, "UTF-8");
        conf_set_bool(conf, CONF_UTF8Override, false);
        if (configure)
            configure(conf);
        init_ucs_generic(conf, &tables);
        window = ParserWindow{};
        window.fake.win.vt = &parser_vtable;
        term = term_init(conf, &tables, &window.fake.win);
        conf_free(conf);
        term_set_trust_status(term, false);
        term_size(term, rows, cols, 100);
        replies.clear();
        term->ldisc_send = collect;
        term->ldisc = &replies;
        advance(UPDATE_COOLDOWN_MS + 1);
        window.fake.requests.clear();
    }

    void stop()
    {
        if (term)
            term_free(term);
        term = nullptr;
    }

    /* Moves the clock on by ms, running engine ticks (updates, parsing after a hold) at each
     * millisecond. */
    static void advance(int ms)
    {
        for (int i = 0; i < ms; i++) {
            now++;
            while (run_engine_tick()) {
            }
        }
    }

    void SetUp() override { start(4, 10); }
    void TearDown() override
    {
        stop();
        set_tick_source(nullptr);
    }

    size_t feed(const std::string &bytes) { return term_data(term, bytes.data(), bytes.size()); }
    void feedBytewise(const std::string &bytes)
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
            BinarySink_put_utf8_char(BinarySink_UPCAST(sb), uint32_t(is_tagged_byte(c) ? c & 0xFF : c));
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
    void runCases(const std::vector<StreamCase> &cases, int rows, int cols,
                  const std::function<void(Conf *)> &configure = {})
    {
        for (const StreamCase &c : cases)
            for (bool bytewise : {false, true}) {
                SCOPED_TRACE(std::string(c.name) + (bytewise ? " (a byte at a time)" : ""));
                start(rows, cols, configure);
                if (bytewise)
                    feedBytewise(c.input);
                else
                    feed(c.input);
                EXPECT_EQ(screen(), c.screen);
                EXPECT_EQ(term->curs.y, c.row);
                EXPECT_EQ(term->curs.x, c.col);
                EXPECT_EQ(replies, c.reply);
                if (c.attr) {
                    EXPECT_EQ(cell(0, 0).attr, *c.attr);
                }
            }
    }
};
