/*
 * What the "left-scrollbar" pointer phase brings of its own: the fixture script as written
 * (its length, and the reports it expects as its own literal spells them, which must be the 36
 * bytes the phase's clicks send), and the counting clipboard, which answers an empty text, not
 * an absent one, counts each call once, and keeps its counts for a session that outlives the
 * check's hold on them.
 */
#include "../../qt_application.h"

#include "app/session/terminal_session.h"
#include "app/verification/windowbehaviour/counting_clipboard.h"
#include "app/verification/windowbehaviour/scrollbar_pointer_checks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

namespace {

using app::verification::expectedScrollbarMouseReports;
using app::verification::scrollbarMouseScript;

// The bytes a python bytes literal of printable characters and \xNN escapes stands for.
std::string pythonBytes(const std::string &literal)
{
    std::string bytes;
    for (std::size_t at = 0; at < literal.size(); ++at) {
        if (literal.compare(at, 2, "\\x") == 0) {
            bytes += char(std::stoi(literal.substr(at + 2, 2), nullptr, 16));
            at += 3;
        } else
            bytes += literal[at];
    }
    return bytes;
}

TEST(ScrollbarPointerFixture, TheScriptIsTheFourLinesAndExpectsTheClicksReports)
{
    const std::string &script = scrollbarMouseScript();
    EXPECT_EQ(script.size(), 423u);
    EXPECT_EQ(std::count(script.begin(), script.end(), '\n'), 3);
    EXPECT_NE(script.back(), '\n');
    EXPECT_EQ(script.substr(script.find('\n') + 1, 31), "while len(data)<len(expected):\n");

    const std::string marker = "expected=b'";
    const std::size_t start = script.find(marker) + marker.size();
    const std::size_t end = script.find("'*2;", start);
    ASSERT_NE(end, std::string::npos);
    const std::string pair = pythonBytes(script.substr(start, end - start));
    EXPECT_EQ(pair + pair, expectedScrollbarMouseReports());
    EXPECT_EQ(expectedScrollbarMouseReports().size(), 36u);
    EXPECT_EQ(expectedScrollbarMouseReports().substr(0, 18), "\x1b[<0;4;3M\x1b[<0;4;3m");
}

TEST(CountingClipboard, ReadsEmptyTextAndCountsEachCallOnce)
{
    app_test::ensureApplication();
    app::TerminalSession session{kit::TerminalOptions{}};
    std::shared_ptr<const app::verification::ClipboardCounts> counts =
        app::verification::installCountingClipboard(session);
    EXPECT_EQ(counts->reads, 0);
    EXPECT_EQ(counts->writes, 0);
    const std::optional<std::string> read = session.clipboardReader();
    ASSERT_TRUE(read.has_value()) << "an empty text, not an absent one";
    EXPECT_EQ(*read, "");
    EXPECT_EQ(counts->reads, 1);
    EXPECT_EQ(counts->writes, 0);
    session.clipboardReader();
    session.clipboardWriter("copied");
    EXPECT_EQ(counts->reads, 2);
    EXPECT_EQ(counts->writes, 1);

    counts.reset(); // the session's closures keep their counts
    EXPECT_EQ(session.clipboardReader(), std::optional<std::string>(""));
    session.clipboardWriter("again");
}

} // namespace
