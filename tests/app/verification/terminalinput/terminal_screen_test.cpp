/*
 * The screen text of a session that has no child, fed as a program would write: a wide
 * character taken once from its first cell, blank cells kept as the engine paints them, rows
 * joined by LF with none after the last, and the text following a resize.
 */
#include "app/verification/terminalinput/terminal_screen.h"

#include "app/session/terminal_session.h"

#include "kit/records/terminal_options.h"

#include "../../qt_application.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using app::verification::terminalScreen;

TEST(TerminalScreen, RowsOfCellsJoinedByLineFeeds)
{
    app_test::ensureApplication();
    app::TerminalSession session{kit::TerminalOptions()};
    session.resize(6, 3);
    // a, the wide U+754C and its continuation cell, b; a blank row; x y.
    session.feed("a\xE7\x95\x8C"
                 "b\r\n\r\nxy");
    EXPECT_EQ(terminalScreen(session), "a\xE7\x95\x8C"
                                       "b  \n      \nxy    ");

    session.resize(3, 2);
    const std::string shrunk = terminalScreen(session);
    EXPECT_EQ(std::count(shrunk.begin(), shrunk.end(), '\n'), 1) << shrunk;
    EXPECT_NE(shrunk.back(), '\n');
}

} // namespace
