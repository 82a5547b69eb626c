/*
 * Expansion of the log-file name template, one character at a time. A '&' with a letter that
 * names no placeholder is kept with its letter; "&&" is one '&'; a '&' at the very end is
 * dropped. Expanded values can never move the log into another folder: their '/' become '.',
 * and a path component they make "." or ".." has their dots turned into '_'.
 */
#include "logging/log_filename.h"

#include <cctype>
#include <vector>

#include "base/filename.h"
#include "base/strbuf.h"
#include "base/strutils.h"

namespace {

struct PlaceholderValues {
    const char *host;
    int port;
    const struct tm &tm;
};

void put_time(strbuf *out, const struct tm &tm, const char *format)
{
    char buf[64];
    put_data(out, buf, strftime(buf, sizeof buf, format, &tm));
}

/* Appends the value of placeholder letter c (any case); false when c names none. */
bool put_placeholder(strbuf *out, char c, const PlaceholderValues &v)
{
    switch (toupper(static_cast<unsigned char>(c))) {
    case 'Y': put_time(out, v.tm, "%Y"); return true;
    case 'M': put_time(out, v.tm, "%m"); return true;
    case 'D': put_time(out, v.tm, "%d"); return true;
    case 'T': put_time(out, v.tm, "%H%M%S"); return true;
    case 'H': put_datapl(out, ptrlen_from_asciz(v.host)); return true;
    case 'P': put_fmt(out, "%d", v.port); return true;
    default: return false;
    }
}

/*
 * A component "." or ".." that a placeholder helped to make (a host of "..", or "&H&H" with a
 * host of ".") would name a folder the template did not: its expanded dots become '_'.
 * Dots the template wrote itself are the user's own choice and stay.
 */
void defuse_dot_components(strbuf *name, const std::vector<bool> &expanded)
{
    size_t start = 0;
    while (start <= name->len) {
        size_t end = start;
        while (end < name->len && name->text[end] != '/')
            end++;
        const size_t len = end - start;
        const bool dots_only = (len == 1 || len == 2) && name->text[start] == '.' &&
                               name->text[end - 1] == '.';
        if (dots_only) {
            for (size_t i = start; i < end; i++)
                if (expanded[i])
                    name->text[i] = '_';
        }
        start = end + 1;
    }
}

}  // namespace

Filename *expand_log_filename(const char *tmpl, const char *host, int port, const struct tm &tm)
{
    const PlaceholderValues values{host, port, tm};
    strbuf *name = strbuf_new();
    strbuf *produced = strbuf_new();
    std::vector<bool> expanded;  // per byte of name: written by a placeholder
    for (const char *p = tmpl; *p; p++) {
        if (*p != '&') {
            put_byte(name, static_cast<unsigned char>(*p));
            expanded.push_back(false);
            continue;
        }
        const char letter = *++p;
        if (letter == '\0')
            break;
        strbuf_shrink_to(produced, 0);
        if (letter == '&') {
            put_byte(produced, '&');
        } else if (!put_placeholder(produced, letter, values)) {
            put_byte(produced, '&');
            put_byte(produced, static_cast<unsigned char>(letter));
        }
        for (size_t i = 0; i < produced->len; i++) {
            put_byte(name, static_cast<unsigned char>(filename_char_sanitise(produced->text[i])));
            expanded.push_back(true);
        }
    }
    strbuf_free(produced);
    defuse_dot_components(name, expanded);
    Filename *fn = filename_from_str(name->text);
    strbuf_free(name);
    return fn;
}
