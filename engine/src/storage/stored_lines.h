/*
 * The storage's text files read line by line (base/fgetline.h): a line past the bound is passed
 * over with a warning on standard error, given once per file in a run, as the helpers read the
 * trust file again for every key type. Used by the trust-file, authority and settings readers.
 */
#pragma once

#include <cstdio>

/* The next line of the file at path, read through fp, as fgetline gives it; null at the end. */
char *read_stored_line(FILE *fp, const char *path);
