/*
 * A terminal with its input side attached, for the key, paste, mouse and selection tests: the
 * parser fixture (reply channel, UTF-8 line character set) plus the cached input settings and
 * a window whose clipboard writes, paste requests and raw-mouse-mode changes are recorded.
 */
#pragma once

#include "parser_fixture.h"

#include "bidi/bidi.h"
#include "terminal/bidi_line.h"
#include "terminal/copy.h"
#include "terminal/lifecycle.h"
#include "terminal/mouse.h"
#include "terminal/paste.h"
#include "terminal/selection.h"

#include <string>
#include <vector>

class InputTest : public ParserTest {
protected:
    struct ClipWrite {
        int clipboard;
        std::u32string text;
        std::vector<int> attrs;
        bool deselect;
    };

    std::vector<ClipWrite> clip_writes;
    std::vector<bool> raw_mode_told;
    std::vector<int> paste_requests;

    void makeInput(int rows, int cols, int savelines = 100, const char *codepage = "UTF-8")
    {
        start(rows, cols, [codepage](Conf *conf) { conf_set_str(conf, CONF_LineCodePage, codepage); });
        term->savelines = savelines;
        recorder.test = this;
        term->win = &recorder.win;
        term_copy_stuff_from_conf(term);
        power_on_mouse_state(term);
        for (int i = 0; i < 256; i++)
            term->word_class_table[i] = conf_get_int_int(term->conf, CONF_Wordness, i);
        const int local = CLIP_LOCAL;
        term_set_selection_clipboards(term, &local, 1);
        replies.clear();
        clip_writes.clear();
        raw_mode_told.clear();
        paste_requests.clear();
    }

    void SetUp() override { makeInput(4, 10); }

    /* What was sent to the child since the last call. */
    std::string take()
    {
        std::string s;
        s.swap(replies);
        return s;
    }

    /* Runs queued callbacks until none is left. */
    static void runCallbacks()
    {
        while (run_toplevel_callbacks()) {
        }
    }

    /* The local store as UTF-8. */
    std::string keptText()
    {
        return utf8(std::u32string(term->kept_selection_text,
                                   term->kept_selection_text + term->kept_selection_length));
    }

    static std::string utf8(const std::u32string &s)
    {
        strbuf *sb = strbuf_new();
        for (char32_t c : s)
            BinarySink_put_utf8_char(BinarySink_UPCAST(sb), uint32_t(c));
        std::string out(sb->text, sb->len);
        strbuf_free(sb);
        return out;
    }

private:
    struct RecordingWin {
        TermWin win;
        InputTest *test;
    };
    RecordingWin recorder{{&recording_vtable}, nullptr};

    static InputTest *of(TermWin *win) { return reinterpret_cast<RecordingWin *>(win)->test; }
    static void clipWrite(TermWin *win, int clipboard, const uint32_t *text, const int *attrs,
                          const truecolour *, int len, bool deselect)
    {
        of(win)->clip_writes.push_back(
            {clipboard, std::u32string(text, text + len), std::vector<int>(attrs, attrs + len), deselect});
    }
    static void rawMouse(TermWin *win, bool on) { of(win)->raw_mode_told.push_back(on); }
    static void requestPaste(TermWin *win, int clipboard) { of(win)->paste_requests.push_back(clipboard); }
    static void unthrottle(TermWin *, size_t) {}

    static inline const window_vtable recording_vtable = [] {
        window_vtable vt{};
        vt.clip_write = clipWrite;
        vt.set_raw_mouse_mode = rawMouse;
        vt.clip_request_paste = requestPaste;
        vt.unthrottle = unthrottle;
        return vt;
    }();
};
