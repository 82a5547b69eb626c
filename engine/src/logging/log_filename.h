/*
 * The session log's file-name template: &Y &M &D &T (local date and time), &H (destination)
 * and &P (port) expanded, with '/' in anything a placeholder produces turned into '.', so the
 * expansion can never name another folder. Used by logging/log_context.cpp.
 */
#pragma once

#include <ctime>

struct Filename;

Filename *expand_log_filename(const char *tmpl, const char *host, int port, const struct tm &tm);
