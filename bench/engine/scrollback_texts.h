/*
 * What the scrollback memory benchmarks feed, ours and the peer's alike: plain 80-column log
 * lines and coloured `ls` columns, the store sizes they fill, and the resident size a process's
 * statm file reports.
 */
#pragma once

#include "support/terminal_workloads.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace scrollback_texts {

constexpr int kRows = 24, kCols = 80;

struct Text {
    std::string (*make)(size_t bytes);
    size_t most_bytes_a_line; /* plain lines are cut to the width; coloured ones fit it */
    double goal; /* resident bytes a line */
};

inline const Text kPlain{[](size_t bytes) { return workloads::wrappedLog(bytes); }, kCols, 100};
inline const Text kColoured{[](size_t bytes) { return workloads::lsColour(bytes, kCols); }, std::string::npos,
                            130};

/* The first `count` lines of the text, each cut to its most bytes. */
inline std::string linesOf(const Text &text, int count)
{
    std::string out;
    int lines = 0;
    /* Grow the text until it holds enough lines. */
    for (size_t bytes = size_t(count) * 100; lines < count; bytes *= 2) {
        const std::string all = text.make(bytes);
        out.clear();
        lines = 0;
        for (size_t at = 0; lines < count && at < all.size(); lines++) {
            const size_t end = all.find("\r\n", at);
            out += all.substr(at, std::min(end - at, text.most_bytes_a_line)) + "\r\n";
            at = end + 2;
        }
    }
    return out;
}

/* Enough lines to fill a store of `kept` once the screen is full. */
inline std::string fillingText(const Text &text, int kept) { return linesOf(text, kept + kRows + 1); }

/* Arguments: the lines the store keeps, and the lines fed through it (a multiple of those). */
inline void storeSizes(benchmark::internal::Benchmark *b)
{
    b->Args({10000, 10000})->Args({100000, 100000})->Args({100000, 1000000});
    b->ArgNames({"kept", "fed"})->Iterations(1)->Unit(benchmark::kMillisecond);
}

/* Resident bytes from a statm file ("/proc/self/statm" or another process's); 0 if unreadable. */
inline double residentBytes(const std::string &statm_path)
{
    long pages = 0, resident = 0;
    if (FILE *statm = fopen(statm_path.c_str(), "r")) {
        if (fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        fclose(statm);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE));
}

} // namespace scrollback_texts
