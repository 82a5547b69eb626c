/*
 * Curses programs through the headless harness with TERM=xterm-256color, as sessions announce
 * it: borders drawn through the line-drawing set show as box characters, Home and End arrive
 * as the keys the terminal description names, and an SGR run of an indexed colour followed by
 * renditions keeps them all.
 */
#include "../../shared/run_command.h"
#include "../support/kxrun_run.h"
#include "../support/required_input.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string kxrun(const std::string &args)
{
    return test_support::kxrunScreen("--term xterm-256color --timeout 30000 " + args);
}

TEST(CursesPrograms, DialogDrawsItsBoxWithBoxCharacters)
{
    KESTRUNE_REQUIRE_INPUT(test_support::installed("dialog"), "dialog is not installed");
    EXPECT_EQ(kxrun("--rows 8 --cols 36 --step 'until OK' -- dialog --msgbox Borders 6 30"),
              "  ┌────────────────────────────┐\n"
              "  │ Borders                    │\n"
              "  │                            │\n"
              "  ├────────────────────────────┤\n"
              "  │         <  OK  >           │\n"
              "  └────────────────────────────┘\n"
              "\n\n");
}

TEST(CursesPrograms, PythonCursesBox)
{
    KESTRUNE_REQUIRE_INPUT(test_support::installed("python3"), "python3 is not installed");
    const std::string program =
        "python3 -c \"import curses; curses.wrapper(lambda s: (s.box(), s.addstr(1, 1, 'in'), "
        "s.refresh(), s.getch()))\"";
    EXPECT_EQ(kxrun("--rows 4 --cols 8 --step 'until in' -- " + program), "┌──────┐\n"
                                                                          "│in    │\n"
                                                                          "│      │\n"
                                                                          "└──────┘\n");
}

TEST(CursesPrograms, HomeAndEndArriveAsTheirKeys)
{
    KESTRUNE_REQUIRE_INPUT(test_support::installed("python3"), "python3 is not installed");
    /* curses switches the keypad to application mode, then reads Home, End, Home */
    const std::string program = "python3 -c \"import curses\n"
                                "def main(s):\n"
                                "    s.keypad(True); s.addstr(0, 0, 'ready'); s.refresh()\n"
                                "    keys = [curses.keyname(s.getch()).decode() for _ in range(3)]\n"
                                "    s.addstr(1, 0, ' '.join(keys)); s.refresh(); s.getch()\n"
                                "curses.wrapper(main)\"";
    EXPECT_EQ(kxrun("--rows 2 --cols 40 --step 'until ready' --step 'key 5' --step 'key 6' "
                    "--step 'key 5' --step 'until KEY_HOME KEY_END KEY_HOME' -- " +
                    program),
              "ready\nKEY_HOME KEY_END KEY_HOME\n");
}

TEST(CursesPrograms, RenditionsAfterAnIndexedColourStay)
{
    /* colour 100 (0x878700) in reverse: the default background becomes the text, as bold the
     * default bold background (0x555555), with dim and underline kept */
    EXPECT_EQ(kxrun("--attrs --rows 2 --cols 4 --step 'until X' -- /bin/sh -c "
                    "'printf \"\\033[38;5;100;2;1;4;7mX\\033[m\"; sleep 30'"),
              "X\n\n-- attributes\n"
              "0 0-0 fg=555555 bg=878700 underline dim\n"
              "0 1-3 fg=bbbbbb bg=000000\n"
              "1 0-3 fg=bbbbbb bg=000000\n");
}

} // namespace
