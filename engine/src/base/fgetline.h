/*
 * Reading one line from a C stream, for the text files of the helper storage, with a bound on
 * the line: no record of those files comes near it, so only a damaged or hostile file reaches it.
 */
#pragma once

#include <cstddef>
#include <cstdio>

/* The longest line fgetline keeps, its line feed not counted: 1 MiB, far above the longest
 * record the storage holds (an RSA key of 16384 bits is about 4 KiB on a trust-file line, an
 * authority's key about as much), so a line past it can be no record. */
constexpr size_t fgetline_limit = size_t(1) << 20;

/* The next line including its line feed (a last line may lack one), as a new string; null
 * when nothing at all could be read. A NUL byte in a line ends the string early, never the line.
 * A line longer than fgetline_limit is read to its end in place, never kept whole, and passed
 * over for the line after it; each such line adds one to *skipped when skipped is given. */
char *fgetline(FILE *fp, size_t *skipped = nullptr);
