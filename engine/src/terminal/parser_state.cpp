/*
 * The parser's part of a terminal's life: its fields when the terminal is made and freed, and
 * the configuration it caches from the terminal's Conf (conf/conf.h), including the answerback
 * in caret notation (base/ctrlparse.h). The lifecycle calls these beside the screen state's.
 */
#include "terminal/parser.h"

#include "base/ctrlparse.h"
#include "base/memory.h"
#include "base/strbuf.h"
#include "base/strutils.h"
#include "charset/line_charset.h"
#include "conf/conf.h"

#include <cstring>

namespace {

constexpr char DA_REPLY_VT102[] = "\x1b[?6c";

void parse_answerback(strbuf *out, const char *text)
{
    strbuf_shrink_to(out, 0);
    while (*text) {
        const char *next = nullptr;
        unsigned char byte = ctrlparse(text, &next);
        if (next) {
            put_byte(out, byte);
            text = next;
        } else {
            put_byte(out, static_cast<unsigned char>(*text++));
        }
    }
}

}  // namespace

void term_parser_init(Terminal *term)
{
    bufchain_init(&term->pending_input);
    bufchain_init(&term->printer_buf);
    term->parser_state = TOPLEVEL;
    term->params_opened = TERM_MAX_PARAMS; /* the first CSI clears them all */
    term->fast_runs = true;
    term->compat_classes = COMPAT_LEVEL_ALL;
    memcpy(term->da_reply, DA_REPLY_VT102, sizeof DA_REPLY_VT102);
    term->utf8_decoder = term_utf8_decoder{};
    term->last_printed = 0;
    term->answerback = strbuf_new();
    term->window_title = dupstr("");
    term->icon_title = dupstr("");
    term->window_title_codepage = term->icon_title_codepage = CP_UTF8;
    term_update_run_path(term);
}

void term_parser_free(Terminal *term)
{
    term_print_finish(term);
    bufchain_clear(&term->pending_input);
    bufchain_clear(&term->printer_buf);
    strbuf_free(term->answerback);
    term->answerback = nullptr;
    sfree(term->bell_times);
    term->bell_times = nullptr;
    term->bell_count = term->bell_size = 0;
    sfree(term->window_title);
    sfree(term->icon_title);
    term->window_title = term->icon_title = nullptr;
}

void copy_parser_settings_from_conf(Terminal *term)
{
    Conf *conf = term->conf;
    term->beep = conf_get_int(conf, CONF_Beep);
    term->bell_overload = conf_get_bool(conf, CONF_BellOverload);
    term->bell_overload_n = conf_get_int(conf, CONF_BellOverloadN);
    term->bell_overload_t = conf_get_int(conf, CONF_BellOverloadT);
    term->bell_overload_s = conf_get_int(conf, CONF_BellOverloadS);
    term->cr_implies_lf = conf_get_bool(conf, CONF_CRImpliesLF);
    term->lf_implies_cr = conf_get_bool(conf, CONF_LFImpliesCR);
    term->log_flush = conf_get_bool(conf, CONF_LogFlush);
    term->no_alt_screen = conf_get_bool(conf, CONF_NoAltScreen);
    term->no_dbackspace = conf_get_bool(conf, CONF_NoDBackspace);
    term->no_remote_charset = conf_get_bool(conf, CONF_NoRemoteCharset);
    term->no_remote_resize = conf_get_bool(conf, CONF_NoRemoteResize);
    term->no_remote_wintitle = conf_get_bool(conf, CONF_NoRemoteWinTitle);
    term->no_remote_clearscroll = conf_get_bool(conf, CONF_NoRemoteClearScroll);
    term->remote_qtitle_action = conf_get_int(conf, CONF_RemoteQTitleAction);
    term->utf8_linedraw = conf_get_bool(conf, CONF_UTF8linedraw);
    term->term_width = conf_get_int(conf, CONF_TermWidth);
    term->term_height = conf_get_int(conf, CONF_TermHeight);
    term->blink_text = conf_get_bool(conf, CONF_BlinkText);
    parse_answerback(term->answerback, conf_get_str(conf, CONF_Answerback));
    term_update_run_path(term); /* UTF8linedraw, and the tables rebuilt with the configuration */
}
