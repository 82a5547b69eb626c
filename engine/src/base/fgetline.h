/*
 * Reading one line of any length from a C stream, for the text files of the helper storage.
 */
#pragma once

#include <cstdio>

/* The next line including its line feed (a last line may lack one), as a new string; null
 * when nothing at all could be read. */
char *fgetline(FILE *fp);
