/*
 * The run path's gate is kept in one flag: after every sequence or call that changes one of its
 * inputs (modes, character sets, a partial UTF-8 sequence, the printer, the session log, a
 * selection, the configuration), the flag equals the gate worked out afresh, and the gate
 * opens and closes as those inputs say.
 */
#include "parser_fixture.h"

#include "session_log_capture.h"
#include "terminal/mouse.h"

#include <functional>
#include <vector>

namespace {

const std::string ESC = "\x1b";
const std::string CSI = "\x1b[";

class RunPathGate : public ParserTest {
protected:
    /* One step: bytes fed (or, when act is set, a call made), and whether the gate is then
     * open. */
    struct Step {
        const char *name;
        std::string bytes;
        bool open;
        std::function<void()> act = {};
    };

    void expectGate(const char *step, bool open)
    {
        SCOPED_TRACE(step);
        EXPECT_EQ(term->run_path_open, term_run_path_gate(term));
        EXPECT_EQ(term_run_path_gate(term), open);
    }

    void run(const std::vector<Step> &steps)
    {
        expectGate("at the start", true);
        for (const Step &s : steps) {
            if (s.act)
                s.act();
            else
                feed(s.bytes);
            expectGate(s.name, s.open);
        }
    }

    /* A new configuration applied as the bridge applies one: the line tables rebuilt in place,
     * then the terminal reconfigured. */
    void reconfigure(const std::function<void(Conf *)> &change)
    {
        Conf *conf = conf_copy(term->conf);
        change(conf);
        init_ucs_generic(conf, &tables);
        term_reconfig(term, conf);
        conf_free(conf);
    }

    void select(mouse_action a, int x, int y)
    {
        term_mouse(term, MBT_LEFT, MBT_SELECT, a, x, y, false, false, false);
    }
};

TEST_F(RunPathGate, FollowsModesDecodingPrinterSelectionAndConfigurationOnUtf8Lines)
{
    start(4, 10, [](Conf *c) { conf_set_str(c, CONF_Printer, "lp"); });
    run({
        {"insert mode", CSI + "4h", false},
        {"replace mode", CSI + "4l", true},
        {"VT52 mode", CSI + "?2l", false},
        {"VT52 mode left", ESC + "<", true},
        {"a lead byte", "\xc3", false},
        {"its continuation", "\xa9", true},
        {"a three-byte sequence begun", "\xe4\xb8", false},
        {"broken by ASCII", "A", true},
        {"insert mode on the main screen", CSI + "4h", false},
        {"the alternate screen's own modes", CSI + "?47h", true},
        {"the main screen's again", CSI + "?47l", false},
        {"a reset", ESC + "c", true},
        {"print-controller mode", CSI + "5i", false},
        {"its end", CSI + "4i", true},
        {"line drawing in G0, not used on UTF-8 lines", ESC + "(0", true},
        {"until UTF8linedraw is configured", "", false,
         [&] { reconfigure([](Conf *c) { conf_set_bool(c, CONF_UTF8linedraw, true); }); }},
        {"ASCII in G0", ESC + "(B", true},
        {"a selection being dragged", "", false,
         [&] {
             select(MA_CLICK, 0, 0);
             select(MA_DRAG, 3, 0);
         }},
        {"the selection made", "", false, [&] { select(MA_RELEASE, 3, 0); }},
        {"text over the selection removes it", "\rabcd", true},
    });
    EXPECT_EQ(shown(0), "abcd");
}

TEST_F(RunPathGate, FollowsCharacterSetsOnSingleByteLines)
{
    start(4, 10, [](Conf *c) { conf_set_str(c, CONF_LineCodePage, "ISO-8859-1"); });
    run({
        {"line drawing in G0", ESC + "(0", false},
        {"ASCII in G0", ESC + "(B", true},
        {"line drawing in G1, not shown", ESC + ")0", true},
        {"G1 shown", "\x0e", false},
        {"G0 shown", "\x0f", true},
        {"line drawing in G0 again", ESC + "(0", false},
        {"UTF-8 mode, where line drawing is not used", ESC + "%G", true},
        {"UTF-8 mode left", ESC + "%@", false},
        {"the cursor saved with line drawing", ESC + "7", false},
        {"ASCII in G0 once more", ESC + "(B", true},
        {"the cursor restored with line drawing", ESC + "8", false},
        {"the remote side may no longer choose character sets", "", true,
         [&] { reconfigure([](Conf *c) { conf_set_bool(c, CONF_NoRemoteCharset, true); }); }},
        {"the SCO character set, refused now", CSI + "11m", true},
        {"remote character sets allowed again", "", true,
         [&] { reconfigure([](Conf *c) { conf_set_bool(c, CONF_NoRemoteCharset, false); }); }},
        {"the SCO character set", CSI + "11m", false},
        {"no SCO character set", CSI + "10m", true},
        {"VT52 with its graphics set", CSI + "?2l" + ESC + "F", false},
        {"VT52 left with the graphics set in G0", ESC + "<", false},
        {"VT52's ASCII set", CSI + "?2l" + ESC + "G" + ESC + "<", true},
        {"line drawing in G0 once more", ESC + "(0", false},
        {"UTF-8 lines, where line drawing is not used", "", true,
         [&] { reconfigure([](Conf *c) { conf_set_str(c, CONF_LineCodePage, "UTF-8"); }); }},
    });
}

/* Every byte fed while a session log is open reaches the log: the gate keeps the run path out
 * whether the log came through term_provide_logctx or was set before the feed. */
TEST_F(RunPathGate, ASessionLogClosesItAndSeesEveryByte)
{
    const std::string log = sessionLogOf(term, LogType::raw, [&] {
        feed("ab");
        expectGate("a log set before the feed", false);
        LogContext *logctx = term->logctx;
        term_provide_logctx(term, nullptr);
        expectGate("the log taken away", true);
        term_provide_logctx(term, logctx);
        expectGate("the log provided", false);
        feed("cd");
    });
    EXPECT_EQ(log, "abcd");
    EXPECT_EQ(shown(0), "abcd");
}

} // namespace
