/*
 * Cost of one paint pass of an 80x24 terminal full of text on a window that only counts
 * draw_text calls: nothing changed, one cell changed, and every cell invalidated. The display
 * copy should make the first two far cheaper than the third.
 */
#include "charset/line_charset.h"
#include "conf/conf.h"
#include "settings/settings.h"
#include "terminal/display_events.h"
#include "terminal/edit.h"
#include "terminal/lifecycle.h"
#include "terminal/paint.h"
#include "terminal/term_window.h"
#include "terminal/terminal.h"

#include <benchmark/benchmark.h>

namespace {

struct CountingWindow {
    TermWin win;
    long runs = 0;
};

void countRun(TermWin *w, int, int, const uint32_t *, int, unsigned long, int, truecolour)
{
    reinterpret_cast<CountingWindow *>(w)->runs++;
}

const window_vtable counting_vtable = {
    [](TermWin *) { return true; }, countRun, countRun, [](TermWin *, int, int) {},
    [](TermWin *, int) { return 1; }, [](TermWin *) {}, [](TermWin *, int, int) {},
    [](TermWin *, bool) {}, [](TermWin *, bool) {}, [](TermWin *, int, int, int) {},
    [](TermWin *, int) {},
    [](TermWin *, int, const uint32_t *, const int *, const truecolour *, int, bool) {},
    [](TermWin *, int) {}, [](TermWin *) {}, [](TermWin *, int, int) {},
    [](TermWin *, int, int) {}, 1, [](TermWin *, const char *, int) {},
    [](TermWin *, const char *, int) {}, [](TermWin *, bool) {}, [](TermWin *, bool) {},
    [](TermWin *, int, int) {}, [](TermWin *, bool) {},
    [](TermWin *, unsigned, unsigned, const rgb *) {}, [](TermWin *, Terminal *) {},
    [](TermWin *, size_t) {},
};

enum class change { none, one_cell, everything };

void paintPass(benchmark::State &state, change what)
{
    CountingWindow window{{&counting_vtable}};
    Conf *conf = conf_new();
    load_open_settings(nullptr, conf);
    line_charset_tables tables{};
    init_ucs_generic(conf, &tables);
    Terminal *term = term_init(conf, &tables, &window.win);
    term_set_trust_status(term, false);
    term_size(term, 24, 80, 0);
    for (int y = 0; y < 24; y++)
        for (int x = 0; x < 80; x++) {
            term->curs = term_pos{y, x};
            term_display_graphic_char(term, CHARSET_ASCII | uint32_t('a' + (x + y) % 26));
        }
    do_paint(term);
    uint32_t flip = 0;
    for (auto _ : state) {
        if (what == change::one_cell) {
            term->curs = term_pos{12, 40};
            term->wrap_due = false;
            term_display_graphic_char(term, CHARSET_ASCII | ('x' + (flip ^= 1)));
        } else if (what == change::everything) {
            term_invalidate(term);
        }
        do_paint(term);
    }
    state.counters["runs"] = benchmark::Counter(double(window.runs), benchmark::Counter::kAvgIterations);
    term_free(term);
    conf_free(conf);
}

void BM_PaintUnchanged(benchmark::State &state) { paintPass(state, change::none); }
void BM_PaintOneCell(benchmark::State &state) { paintPass(state, change::one_cell); }
void BM_PaintEverything(benchmark::State &state) { paintPass(state, change::everything); }
BENCHMARK(BM_PaintUnchanged);
BENCHMARK(BM_PaintOneCell);
BENCHMARK(BM_PaintEverything);

}  // namespace
