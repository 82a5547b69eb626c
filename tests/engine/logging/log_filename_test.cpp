/*
 * Expansion of the session log's file-name template on a fixed date and time.
 */
#include "logging/log_filename.h"

#include "base/filename.h"

#include <gtest/gtest.h>

namespace {

TEST(LogFilename, PlaceholdersExpandAndTheirSlashesBecomeDots)
{
    struct tm tm = {};
    tm.tm_year = 2024 - 1900;
    tm.tm_mon = 2;
    tm.tm_mday = 7;
    tm.tm_hour = 9;
    tm.tm_min = 5;
    tm.tm_sec = 2;
    struct Case {
        const char *tmpl, *host;
        int port;
        const char *expected;
    };
    const Case cases[] = {
        {"log-&Y&M&D-&T.txt", "h", 22, "log-20240307-090502.txt"},
        {"&y&m&d&t", "h", 22, "20240307090502"},
        {"&h.log", "a/b", 22, "a.b.log"},
        {"&H-&P-&p", "host", 2222, "host-2222-2222"},
        {"x&&y&", "h", 22, "x&y"},
        {"&q", "h", 22, "&q"},
        {"&/x", "h", 22, "&.x"},
        {"/var/log/&H/s.log", "../etc", 22, "/var/log/...etc/s.log"},
        {"/logs/&H", "/etc/passwd", 22, "/logs/.etc.passwd"},
        {"&H.log", "", 22, ".log"},
        {"/var/log/&H/s.log", "..", 22, "/var/log/__/s.log"},
        {"/var/log/&H&H/s.log", ".", 22, "/var/log/__/s.log"},
        {"/var/log/.&H/s.log", ".", 22, "/var/log/._/s.log"},
        {"/var/log/&H", ".", 22, "/var/log/_"},
        {"&H/s.log", "..", 22, "__/s.log"},
        {"/var/../log/&H.x/s.log", "..", 22, "/var/../log/...x/s.log"},
        {"", "h", 22, ""},
        {"&", "h", 22, ""},
    };
    for (const Case &c : cases) {
        Filename *fn = expand_log_filename(c.tmpl, c.host, c.port, tm);
        EXPECT_STREQ(filename_to_str(fn), c.expected) << c.tmpl << " with host " << c.host;
        filename_free(fn);
    }
}

} // namespace
