/*
 * Reading one line of any length from a C stream, for the text files of the helper storage.
 */
#pragma once

#include <cstdio>

/* The next line including its line feed (a last line may lack one), as a new string; null
 * when nothing at all could be read. A NUL byte in a line ends the string early, never the line. */
char *fgetline(FILE *fp);
