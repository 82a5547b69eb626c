/*
 * The session event log: the 1,000-event bound and its count, the cleaning of messages to one
 * line of at most 4,096 scalars, and the copied text with and without a selection.
 */
#include "kit/channel/session_event_log.h"

#include <gtest/gtest.h>

using namespace kit;
using namespace std::chrono_literals;

namespace {

Date at(std::int64_t secondsSinceEpoch) { return Date(std::chrono::seconds(secondsSinceEpoch)); }

const Date march1 = at(1772356500); // 2026-03-01T09:15:00Z

} // namespace

TEST(SessionEventLog, KeepsTheNewest1000)
{
    for (int total : {1001, 1500}) {
        SessionEventLog log;
        for (int i = 0; i < total; ++i)
            log.append("event " + std::to_string(i), march1);
        ASSERT_EQ(log.events().size(), 1000u) << total;
        EXPECT_EQ(log.events().front().message, "event " + std::to_string(total - 1000));
        EXPECT_EQ(log.events().back().message, "event " + std::to_string(total - 1));
        EXPECT_EQ(log.discardedCount(), total - 1000);
    }
    SessionEventLog exact;
    for (int i = 0; i < 1000; ++i)
        exact.append("e", march1);
    EXPECT_EQ(exact.discardedCount(), 0);
}

TEST(SessionEventLog, MessagesAreCleanedToOneLine)
{
    struct Case {
        const char *raw;
        const char *stored;
    } cases[] = {
        {"two\nwords", "twowords"},
        {"tab\tinside", "tabinside"},
        {"cr\r\nlf", "crlf"},
        {"\x1b[31mred\x1b[0m", "[31mred[0m"},
        {"right\u202Eto left", "rightto left"},
        {"isolate\u2067d", "isolated"},
        {"mark\u200F", "mark"},
        {"zero\u200Bwidth\u00ADsoft", "zerowidthsoft"},
        {"caf\u00E9 \u4E16\u754C", "caf\u00E9 \u4E16\u754C"},
        {"\u202A\u202B\u202C\u202D\u2066\u2068\u2069", ""},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SessionEvent(c.raw, march1).message, c.stored) << c.raw;
}

TEST(SessionEventLog, MessagesAreCutAt4096Scalars)
{
    std::string e;
    for (int i = 0; i < 5000; ++i)
        e += "\u00E9";
    std::string first4096;
    for (int i = 0; i < 4096; ++i)
        first4096 += "\u00E9";
    EXPECT_EQ(SessionEvent(e, march1).message, first4096); // scalars, not bytes
    EXPECT_EQ(SessionEvent(first4096, march1).message, first4096);
    // Removed characters do not count towards the limit.
    EXPECT_EQ(SessionEvent(std::string(100, '\t') + first4096 + "x", march1).message, first4096);
}

TEST(SessionEventLog, TextOfAllOrOfASelection)
{
    SessionEventLog log;
    log.append("Session opened", march1);
    log.append("Host key accepted", march1 + 61s + 900ms);
    log.append("Disconnect requested", march1 + 3600s);
    log.append("Session ended", at(-1) + 500ms);

    EXPECT_EQ(log.text(), "2026-03-01T09:15:00Z\tSession opened\n"
                          "2026-03-01T09:16:01Z\tHost key accepted\n"
                          "2026-03-01T10:15:00Z\tDisconnect requested\n"
                          "1969-12-31T23:59:59Z\tSession ended");
    EXPECT_EQ(log.text(std::set<Uuid>{}), "");
    const auto &events = log.events();
    EXPECT_EQ(log.text(std::set<Uuid>{events[2].id}), "2026-03-01T10:15:00Z\tDisconnect requested");
    EXPECT_EQ(log.text(std::set<Uuid>{events[3].id, events[0].id, Uuid::random()}),
              "2026-03-01T09:15:00Z\tSession opened\n1969-12-31T23:59:59Z\tSession ended");
    EXPECT_EQ(SessionEventLog().text(), "");
}

TEST(SessionEventLog, EqualContentStillMakesDistinctEvents)
{
    SessionEventLog log;
    log.append("same", march1);
    log.append("same", march1);
    EXPECT_NE(log.events()[0].id, log.events()[1].id);
    EXPECT_NE(log.events()[0], log.events()[1]);
    EXPECT_EQ(log.events()[0], log.events()[0]);
}
