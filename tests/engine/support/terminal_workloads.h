/*
 * Child output that the engine benchmarks and the split-feed tests feed: workloads shaped
 * like what a terminal meets, each built for a screen width so that "dense" and "wrapped" mean
 * the same at every size.
 */
#pragma once

#include <cstddef>
#include <cstdio>
#include <random>
#include <string>

namespace workloads {

/* Lines one column short of the width, so the screen scrolls on every line feed. */
inline std::string denseScrolling(size_t bytes, int cols)
{
    std::string out, line;
    for (int i = 0; i < cols - 1; i++)
        line += char('!' + i % 94);
    line += "\r\n";
    while (out.size() < bytes)
        out += line;
    return out;
}

/* A full-screen program: cursor addressing and 256-colour pens on the alternate screen. */
inline std::string addressedColourWrites(size_t bytes, int cols, int rows)
{
    std::mt19937 rng(1);
    std::string out = "\x1b[?1049h";
    char buf[64];
    while (out.size() < bytes) {
        snprintf(buf, sizeof(buf), "\x1b[%u;%uH\x1b[38;5;%u;48;5;%um", unsigned(rng() % rows + 1),
                 unsigned(rng() % (cols - 8) + 1), unsigned(rng() % 256), unsigned(rng() % 256));
        out += buf;
        out += "word";
    }
    return out + "\x1b[m\x1b[?1049l";
}

/* Wide CJK, a base with two combining marks, an emoji, Greek and plain ASCII. */
inline std::string mixedUnicode(size_t bytes)
{
    const std::string pieces[] = {"\xe4\xb8\x80\xe4\xba\x8c", "e\xcc\x81\xcc\xa3", "\xf0\x9f\x98\x80",
                                  "\xce\xb1\xce\xb2", "abc "};
    std::mt19937 rng(2);
    std::string out;
    size_t n = 0;
    while (out.size() < bytes) {
        out += pieces[rng() % std::size(pieces)];
        if (++n % 20 == 0)
            out += "\r\n";
    }
    return out;
}

/* A plain log: timestamped lines of 30 to 330 characters, the long ones wrapping. */
inline std::string wrappedLog(size_t bytes)
{
    static const char *const words[] = {
        "connection", "from", "127.0.0.1",   "accepted", "user", "session", "opened", "for",
        "request",    "GET",  "/index.html", "200",      "in",   "3ms",     "worker", "started"};
    std::mt19937 rng(3);
    std::string out;
    char stamp[48];
    for (unsigned seq = 0; out.size() < bytes; seq++) {
        snprintf(stamp, sizeof(stamp), "2026-12-17T02:%02u:%02u.%03u INFO [%u] ", seq / 60 % 60, seq % 60,
                 seq % 1000, seq % 97);
        std::string line = stamp;
        const size_t length = 30 + rng() % 300;
        while (line.size() < length) {
            line += words[rng() % std::size(words)];
            line += ' ';
        }
        out += line + "\r\n";
    }
    return out;
}

/* `ls --color` in columns: names in the usual colours, each reset after it. */
inline std::string lsColour(size_t bytes, int cols)
{
    static const char *const colours[] = {"01;34", "01;32", "01;36", "00", "00", "00", "01;31", "40;33;01"};
    static const char *const stems[] = {"src",     "build", "README", "main", "config", "test",
                                        "archive", "lib",   "notes",  "run",  "data",   "image"};
    static const char *const suffixes[] = {"", ".c", ".h", ".md", ".tar.gz", ".sh", ".png", ".txt"};
    std::mt19937 rng(4);
    const int width = 16, per_line = cols / width;
    std::string out;
    char name[48];
    while (out.size() < bytes) {
        for (int i = 0; i < per_line; i++) {
            const int len = snprintf(name, sizeof(name), "%s%u%s", stems[rng() % std::size(stems)],
                                     unsigned(rng() % 100), suffixes[rng() % std::size(suffixes)]);
            out += "\x1b[0m\x1b[";
            out += colours[rng() % std::size(colours)];
            out += 'm';
            out += name;
            out += "\x1b[0m";
            if (i + 1 < per_line)
                out.append(size_t(width - len > 1 ? width - len : 1), ' ');
        }
        out += "\r\n";
    }
    return out;
}

/* Prose-like plain ASCII: words and spaces, lines of 20 to 79 characters. */
inline std::string plainAscii(size_t bytes)
{
    static const char *const words[] = {"the", "terminal", "reads", "a",         "line", "of",  "text",
                                        "and", "writes",   "each",  "character", "into", "its", "cell"};
    std::mt19937 rng(5);
    std::string out;
    while (out.size() < bytes) {
        const size_t length = 20 + rng() % 60, start = out.size();
        while (out.size() - start < length) {
            out += words[rng() % std::size(words)];
            out += ' ';
        }
        out += "\r\n";
    }
    return out;
}

/* Syntax-coloured text: a new pen every 2 to 8 cells, among the 16 colours, 256-colour and
 * truecolour forms, bold and underline, each line reset at its end. */
inline std::string denseSgr(size_t bytes, int cols)
{
    std::mt19937 rng(6);
    std::string out;
    char sgr[48];
    while (out.size() < bytes) {
        for (int used = 0; used < cols - 8;) {
            const unsigned form = rng() % 4, n = 2 + rng() % 7;
            const unsigned a = unsigned(rng() % 256), b = unsigned(rng() % 256), c = unsigned(rng() % 256);
            if (form == 0)
                snprintf(sgr, sizeof(sgr), "\x1b[%um", 30 + a % 8);
            else if (form == 1)
                snprintf(sgr, sizeof(sgr), "\x1b[1;%u;%um", 30 + a % 8, 40 + b % 8);
            else if (form == 2)
                snprintf(sgr, sizeof(sgr), "\x1b[38;5;%u;4m", a);
            else
                snprintf(sgr, sizeof(sgr), "\x1b[22;24;38;2;%u;%u;%um", a, b, c);
            out += sgr;
            for (unsigned i = 0; i + 1 < n; i++)
                out += char('a' + rng() % 26);
            out += ' ';
            used += int(n);
        }
        out += "\x1b[m\r\n";
    }
    return out;
}

/* A full-screen editor redrawing: on the alternate screen, each row addressed, coloured
 * text over part of it and the rest erased to the end of the line, with a status line. It
 * stays on the alternate screen, so what it drew is still there to compare. */
inline std::string vimRedraw(size_t bytes, int cols, int rows)
{
    static const char *const tokens[] = {"\x1b[38;5;130mint", "\x1b[33mreturn", "\x1b[36m\"text\"",
                                         "\x1b[34m// note",   "\x1b[mvalue",    "\x1b[1;32mfn",
                                         "\x1b[m(",           "\x1b[m);"};
    std::mt19937 rng(7);
    std::string out = "\x1b[?1049h";
    char buf[64];
    while (out.size() < bytes) {
        for (int row = 1; row < rows; row++) {
            snprintf(buf, sizeof(buf), "\x1b[%d;1H\x1b[33m%4d \x1b[m", row, row);
            out += buf;
            const int width = int(rng() % unsigned(cols - 20)); /* the longest token stays on the row */
            for (int used = 0; used < width;) {
                const std::string token = tokens[rng() % std::size(tokens)];
                out += token + ' ';
                used += int(token.size() - token.find('m')); /* the text and the space */
            }
            out += "\x1b[m\x1b[K";
        }
        snprintf(buf, sizeof(buf), "\x1b[%d;1H\x1b[7m", rows);
        out += buf;
        out += "-- INSERT --\x1b[K\x1b[m";
    }
    return out;
}

/* Latin text with one or two combining marks (U+0300-U+036F) on most letters. */
inline std::string combiningMarks(size_t bytes)
{
    std::mt19937 rng(8);
    std::string out;
    for (size_t n = 1; out.size() < bytes; n++) {
        out += char('a' + rng() % 26);
        for (unsigned marks = rng() % 5 ? 1 + rng() % 2 : 0; marks > 0; marks--) {
            const unsigned mark = 0x300 + rng() % 0x70;
            out += char(0xC0 | mark >> 6);
            out += char(0x80 | (mark & 0x3F));
        }
        if (n % 7 == 0)
            out += ' ';
        if (n % 60 == 0)
            out += "\r\n";
    }
    return out;
}

/* UTF-8 of one scalar below U+10000. */
inline std::string utf8(unsigned scalar)
{
    std::string out;
    if (scalar < 0x80) {
        out += char(scalar);
    } else if (scalar < 0x800) {
        out += char(0xc0 | scalar >> 6);
        out += char(0x80 | (scalar & 0x3f));
    } else {
        out += char(0xe0 | scalar >> 12);
        out += char(0x80 | (scalar >> 6 & 0x3f));
        out += char(0x80 | (scalar & 0x3f));
    }
    return out;
}

/* The performance run's output fixture: 128-byte rows of six wide characters in three coloured
 * pairs, each pair followed by a letter with a combining mark, padded with dots. The mixed rows
 * repeat six fixed characters; the varied rows walk 8192 CJK scalars from U+4E00, six a row,
 * and end in their row number in hex. */
inline std::string performanceRows(size_t bytes, bool varied)
{
    constexpr size_t rowBytes = 128;
    constexpr unsigned firstScalar = 0x4e00, distinctScalars = 8192;
    static const unsigned fixed[] = {0x6f22, 0x5b57, 0x65e5, 0x672c, 0x4e2d, 0x6587};
    std::string out;
    for (unsigned long row = 0; out.size() < bytes; row++) {
        std::string c[6];
        for (unsigned j = 0; j < 6; j++)
            c[j] = utf8(varied ? firstScalar + (6 * row + j) % distinctScalars : fixed[j]);
        std::string text = "\x1b[1;31m" + c[0] + c[1] + " e\xcc\x81 \x1b[0;4;36;44m" + c[2] + c[3] +
                           " q\xcc\x88 \x1b[0;38;2;255;170;64m" + c[4] + c[5] + " a\xcc\x84 \x1b[0m";
        if (varied) {
            char number[16];
            snprintf(number, sizeof(number), "%08lx", row);
            text += number;
        }
        text.resize(rowBytes - 2, '.');
        out += text + "\r\n";
    }
    out.resize(bytes);
    return out;
}

} // namespace workloads
