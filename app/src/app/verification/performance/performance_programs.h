/*
 * The children of the performance run, as the program texts "/usr/bin/python3 -u -c" runs, and
 * what the run looks for in their output: the output fixture with its batch's numbers, the
 * foreground echo, the back-pressure reader, the markers and the decoded rows.
 */
#pragma once

#include <string>

namespace app::verification {

inline constexpr int mixedRowBytes = 128;
inline constexpr int mixedChunkRows = 32;
inline constexpr int distinctCJKScalars = 8192;
inline constexpr int firstCJKScalar = 19968;

// Writes `total` bytes of its chunk (ASCII, the mixed row or the varied rows, by the profile
// name in its second argument) spread over at least `minimumSeconds`, then CR LF, its first
// argument and CR LF.
std::string outputProgram(long long total, int minimumSeconds);
// "QUIET_READY", then "LATENCY:<c>" CR LF for every byte c it reads.
std::string echoProgram();
// "PASTE_READY", 3 s asleep, then reads of at most 64 KiB up to `bytes` bytes or the end, and
// "PASTE_RESULT:<sha-256>" CR LF.
std::string pasteProgram(long long bytes);

// "FLOOD_COMPLETE_<batch>_<window>", both counted from 1.
std::string floodMarker(int batch, int window);

// Varied row `row` as the terminal shows it: the six characters, the marks, the row in hex.
std::string variedRowText(long long row);
// The fixed mixed row as the terminal shows it.
std::string mixedRowText();

// The lower-case hexadecimal SHA-256 of `bytes`.
std::string sha256Hex(const std::string &bytes);

} // namespace app::verification
