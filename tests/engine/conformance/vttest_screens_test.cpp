/*
 * vttest through the headless harness (tools/kxrun) at 80 x 24, and with remote resizing
 * allowed for its 132-column screens: each test screen the program draws must be the correct
 * screen its own text describes. The expected screens are in screens/, one file per run, a
 * block per screen; a block holding "=" is a screen not compared in that run, named with its
 * reason in the run's table (drawn otherwise on purpose, or compared in another run).
 */
#include "../../shared/run_command.h"
#include "../support/kxrun_run.h"
#include "../support/required_input.h"
#include "../../shared/test_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Screen = std::vector<std::string>;

const char *const RETURN = "\\r";
const char *const MAIN_MENU = "Enter choice number (0 - 12):";

/* Blocks of lines separated by "--" lines, as kxrun prints its screens. */
std::vector<Screen> splitScreens(const std::string &text)
{
    std::vector<Screen> screens(1);
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line == "--")
            screens.emplace_back();
        else
            screens.back().push_back(line.substr(0, line.find_last_not_of(' ') + 1));
    }
    screens.pop_back(); /* what follows the last separator */
    return screens;
}

std::string joined(Screen s)
{
    while (!s.empty() && s.back().empty())
        s.pop_back();
    std::string out;
    for (const std::string &line : s)
        out += line + "\n";
    return out;
}

struct VttestRun {
    const char *name; /* the screens file */
    std::vector<std::string> options;
    std::vector<std::string> keys; /* typed before each screen */
    std::map<int, const char *> kept;
};

std::vector<std::string> returns(const char *first, int more)
{
    std::vector<std::string> keys{first};
    keys.insert(keys.end(), size_t(more), RETURN);
    return keys;
}

const char *const NO_RESIZE = "132 columns: remote resizing is blocked by default "
                              "(no_remote_resize), so DECCOLM only clears the screen";
const char *const AT_80 = "compared in the 80-column run";
const char *const BACKSPACE = "a backspace right after the last column only cancels the "
                              "pending wrap, so the space after it wraps";

/* A submenu's items in turn, each followed by the Return that ends it. */
std::vector<std::string> items(std::vector<std::string> keys, int count)
{
    for (int i = 1; i <= count; i++) {
        keys.push_back(std::to_string(i) + RETURN);
        keys.push_back(RETURN);
    }
    return keys;
}

const VttestRun runs[] = {
    {"cursor_movements", {}, returns("1\\r", 5), {{1, NO_RESIZE}, {2, BACKSPACE}, {3, NO_RESIZE}}},
    {"cursor_movements_132",
     {"no_remote_resize=0"},
     returns("1\\r", 5),
     {{0, AT_80}, {2, BACKSPACE}, {3, BACKSPACE}, {4, AT_80}, {5, AT_80}}},
    {"screen_features", {}, returns("2\\r", 14), {{2, NO_RESIZE}, {4, NO_RESIZE}}},
    {"screen_features_132",
     {"no_remote_resize=0"},
     returns("2\\r", 14),
     {{0, AT_80},
      {1, AT_80},
      {3, AT_80},
      {5, AT_80},
      {6, AT_80},
      {7, AT_80},
      {8, AT_80},
      {9, AT_80},
      {10, AT_80},
      {11, AT_80},
      {12, AT_80},
      {13, AT_80},
      {14, AT_80}}},
    {"character_sets",
     {},
     {"3\\r"},
     {{0, "DEL from the host erases the character before it (no_dbackspace), so every "
          "row ending in 0x7F loses its '~'; and in UTF-8 the UK set leaves '#' as it is"}}},
    {"terminal_reports",
     {},
     {"6\\r", "1\\r", RETURN, "3\\r", RETURN, "4\\r", RETURN, "5\\r", RETURN, "7\\r", RETURN},
     {{3, "the cursor position report counts from the top of the screen in origin mode too"}}},
    {"vt220_screen_display", {}, {"11\\r", "1\\r", "2\\r", "2\\r", RETURN, RETURN, "3\\r", RETURN}, {}},
    {"iso6429_cursor_movement", {}, items({"11\\r", "5\\r"}, 9), {}},
    {"iso6429_other",
     {},
     {"11\\r", "7\\r", "2\\r", RETURN, "3\\r", RETURN, "4\\r", RETURN, "5\\r", RETURN, "6\\r", RETURN},
     {{2, "REP repeats the last printed character, which a REP leaves as it was, so the "
          "second REP of each row repeats too"},
      {6, "scroll left (SL) is not among the sequences this terminal acts on"},
      {8, "scroll right (SR) is not among the sequences this terminal acts on"}}},
    {"vt102_features",
     {},
     returns("8\\r", 13),
     {{7, NO_RESIZE},
      {8, NO_RESIZE},
      {9, NO_RESIZE},
      {10, NO_RESIZE},
      {11, NO_RESIZE},
      {12, NO_RESIZE},
      {13, NO_RESIZE}}},
    {"vt102_features_132",
     {"no_remote_resize=0"},
     returns("8\\r", 13),
     {{0, AT_80}, {1, AT_80}, {2, AT_80}, {3, AT_80}, {4, AT_80}, {5, AT_80}, {6, AT_80}}},
};

class Vttest : public ::testing::TestWithParam<VttestRun> {
protected:
    void SetUp() override
    {
        KESTRUNE_REQUIRE_INPUT(test_support::installed("vttest"), "vttest is not installed");
        script =
            std::filesystem::temp_directory_path() / ("kxvttest-" + std::to_string(getpid()) + ".script");
    }
    void TearDown() override
    {
        for (const std::filesystem::path &file : written)
            std::filesystem::remove(file);
    }

    static std::vector<Screen> expected(const VttestRun &run)
    {
        std::ifstream f(test_support::sourceDir() + "/tests/engine/conformance/screens/" + run.name + ".txt");
        std::stringstream ss;
        ss << f.rdbuf();
        return splitScreens(ss.str());
    }

    /* A file the script names, removed after the test. */
    std::filesystem::path writtenFile(const std::string &suffix, const std::string &text)
    {
        written.push_back(script.string() + suffix);
        std::ofstream(written.back()) << text;
        return written.back();
    }

    /* vttest under kxrun: each key, then the screen once it is the expected one, and last the
     * screen kxrun prints as it ends. A screen that does not come in kxrun's step timeout ends
     * the run: the last screen is the one shown instead, for the comparison. A kept screen is
     * taken once the output has settled. */
    std::vector<Screen> shown(const VttestRun &run, const std::vector<Screen> &want)
    {
        std::string lines;
        /* Keys typed before vttest has set up its terminal are lost: a quiet start on a loaded
         * machine is not yet the menu. */
        lines += std::string("until ") + MAIN_MENU + "\n";
        for (size_t i = 0; i < run.keys.size(); i++) {
            lines += "type " + run.keys[i] + "\n";
            if (!run.kept.count(int(i)))
                lines += "until-screen " +
                         writtenFile(".screen" + std::to_string(i), joined(want[i])).string() + "\n";
            lines += "quiet\nscreen\n";
        }
        writtenFile("", lines);
        std::string args = "--term xterm-256color --quiet 400 --timeout 20000";
        for (const std::string &o : run.options)
            args += " --option " + o;
        args += " --script " + script.string() + " -- vttest";
        return splitScreens(test_support::kxrunScreen(args) + "--\n");
    }

    std::filesystem::path script;
    std::vector<std::filesystem::path> written;
};

TEST_P(Vttest, ScreensAreTheOnesTheTestDescribes)
{
    const VttestRun &run = GetParam();
    const std::vector<Screen> want = expected(run);
    ASSERT_EQ(want.size(), run.keys.size()) << "one expected block per screen";
    for (size_t i = 0; i < want.size(); i++)
        EXPECT_EQ(run.kept.count(int(i)) == 1, want[i] == Screen{"="})
            << "screen " << i << ": kept screens, and only they, are left out of the file";

    const std::vector<Screen> got = shown(run, want);
    EXPECT_EQ(got.size(), want.size() + 1) << "a screen after each key, then the one kxrun ended on";
    for (size_t i = 0; i < want.size() && i < got.size(); i++) {
        if (run.kept.count(int(i)))
            continue;
        EXPECT_EQ(joined(got[i]), joined(want[i])) << run.name << " screen " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Menus, Vttest, ::testing::ValuesIn(runs),
                         [](const ::testing::TestParamInfo<VttestRun> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
