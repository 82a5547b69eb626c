/*
 * Compressing and decompressing 100000 typical 80-column scrollback lines (shell prompts, log
 * text, coloured listings, blank lines, accented and CJK text, truecolour highlighting),
 * reporting the time per line and the bytes each compressed line takes, header included.
 */
#include "base/memory.h"
#include "terminal/compressed_line.h"
#include "terminal/term_line.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kLines = 100000;
constexpr int kCols = 80;

class TypicalLines {
public:
    std::vector<term_line *> make(int n)
    {
        std::vector<term_line *> lines;
        for (int i = 0; i < n; i++)
            lines.push_back(next());
        return lines;
    }

private:
    std::mt19937 rng{2024};
    unsigned below(unsigned n) { return unsigned(rng() % n); }

    static void put(term_line *line, int &x, uint64_t chr, uint64_t attr, truecolour tc = {})
    {
        if (x < line->cols)
            line->chars[x++] = term_cell{chr, attr, tc, 0};
    }

    void words(term_line *line, int &x, int end, uint64_t attr)
    {
        static const char *const vocabulary[] = {"make", "src/terminal", "warning:", "the",
                                                 "-O2", "build", "OK", "return", "0x1f",
                                                 "connection", "=", "[INFO]", "12:04:33"};
        while (x < end) {
            for (const char *p = vocabulary[below(std::size(vocabulary))]; *p && x < end; p++)
                put(line, x, CHARSET_ASCII | uint8_t(*p), attr);
            put(line, x, CHARSET_ASCII | ' ', attr);
        }
    }

    term_line *next()
    {
        term_line *line = newline(kCols, blank_cell);
        int x = 0;
        const unsigned kind = below(20);
        if (kind < 6) { // a prompt and a short command
            const std::string prompt = "user@host:~/src$ ";
            for (char c : prompt)
                put(line, x, CHARSET_ASCII | uint8_t(c), ATTR_DEFAULT_COLOURS | ATTR_BOLD);
            words(line, x, x + 5 + int(below(30)), ATTR_DEFAULT_COLOURS);
        } else if (kind < 12) { // log or compiler text, often wrapped
            words(line, x, 40 + int(below(41)), ATTR_DEFAULT_COLOURS);
            if (x >= kCols)
                line->line_attrs = LINE_WRAPPED;
        } else if (kind < 15) { // a coloured listing
            while (x < kCols - 12) {
                const uint64_t colour = 1 + below(7);
                words(line, x, x + 4 + int(below(10)),
                      (ATTR_DEFAULT_COLOURS & ~ATTR_FG_MASK) | colour | (below(2) ? ATTR_BOLD : 0));
                x += 2;
            }
        } else if (kind < 17) { // blank
        } else if (kind < 19) { // accented and CJK text
            while (x < kCols - 2) {
                if (below(3) == 0) {
                    put(line, x, 0x4E00 + below(0x5000), ATTR_DEFAULT_COLOURS);
                    put(line, x, UCSWIDE, ATTR_DEFAULT_COLOURS);
                } else {
                    put(line, x, below(4) ? 'a' + below(26) : 0xE0 + below(32), ATTR_DEFAULT_COLOURS);
                }
            }
        } else { // truecolour highlighting with the odd combining mark
            while (x < kCols - 8) {
                const truecolour tc = {{1, uint8_t(rng()), uint8_t(rng()), uint8_t(rng())}, {}};
                const int end = x + 2 + int(below(8));
                while (x < end)
                    put(line, x, CHARSET_ASCII | uint8_t('a' + below(26)), ATTR_DEFAULT_COLOURS, tc);
                if (below(4) == 0)
                    add_cc(line, x - 1, 0x301);
            }
        }
        return line;
    }
};

const std::vector<term_line *> &typicalLines()
{
    static const std::vector<term_line *> lines = TypicalLines().make(kLines);
    return lines;
}

void BM_CompressScrollbackLines(benchmark::State &state)
{
    const auto &lines = typicalLines();
    size_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        for (const term_line *line : lines) {
            compressed_line *cline = compressline_no_free(line);
            bytes += sizeof(compressed_line) + cline->len;
            sfree(cline);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kLines);
    state.counters["bytes_per_line"] = double(bytes) / kLines;
    state.counters["cells_bytes_per_line"] = double(sizeof(term_cell) * kCols);
}
BENCHMARK(BM_CompressScrollbackLines)->Unit(benchmark::kMillisecond);

void BM_DecompressScrollbackLines(benchmark::State &state)
{
    std::vector<compressed_line *> clines;
    for (const term_line *line : typicalLines())
        clines.push_back(compressline_no_free(line));
    for (auto _ : state) {
        for (const compressed_line *cline : clines) {
            term_line *line = decompressline_no_free(cline);
            benchmark::DoNotOptimize(line->chars);
            freeline(line);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kLines);
    for (compressed_line *cline : clines)
        sfree(cline);
}
BENCHMARK(BM_DecompressScrollbackLines)->Unit(benchmark::kMillisecond);

}  // namespace
