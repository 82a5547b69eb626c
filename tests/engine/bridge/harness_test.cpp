/*
 * End to end through the headless harness (tools/kxrun): real full-screen programs run on a
 * pseudo-terminal through the kx_ interface, and the visible text must be what tmux shows for
 * the same program at the same size. Any difference is an emulation fault, except those listed
 * with each test.
 */
#include "../../shared/run_command.h"
#include "../support/kxrun_run.h"
#include "../support/required_input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

using test_support::kxrunScreen;

std::string readFile(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

class Harness : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char *tool : {"tmux", "vim", "less"}) {
            KESTRUNE_REQUIRE_INPUT(test_support::installed(tool), std::string(tool) + " is not installed");
        }
        char tmpl[] = "/tmp/kxharnessXXXXXX";
        dir = mkdtemp(tmpl);
        socket = dir + "/tmux.sock";
        std::ofstream(dir + "/numbers.txt") << numberedLines(200);
        std::ofstream(dir + "/mixed.txt")
            << "first line\n\tindented by a tab\nwide \xe4\xb8\x80\xe4\xba\x8c then "
               "e\xcc\x81 combined\n"
            << std::string(120, 'w') << "\nlast\n";
    }
    void TearDown() override
    {
        if (dir.empty())
            return;
        system(("tmux -S " + socket + " kill-server 2>/dev/null").c_str());
        std::filesystem::remove_all(dir);
    }

    static std::string numberedLines(int n)
    {
        std::string s;
        for (int i = 1; i <= n; i++)
            s += "line number " + std::to_string(i) + "\n";
        return s;
    }
    /* The same program under tmux at 80 x 24 once it shows `shown`, then with keys sent, once it
     * shows `shownAfterKeys`. */
    std::string tmuxView(const std::string &program, const std::string &shown, const std::string &keys = "",
                         const std::string &shownAfterKeys = "")
    {
        std::string t = "tmux -S " + socket + " -f /dev/null ";
        system((t + "new-session -d -x 80 -y 24 \"" + program + "\"").c_str());
        std::string view = settledPane(t, shown);
        if (!keys.empty()) {
            system((t + "send-keys " + keys).c_str());
            view = settledPane(t, shownAfterKeys);
        }
        system((t + "kill-server").c_str());
        return view;
    }
    /* The pane once it shows `text`, the last the program draws, and two captures in a row agree,
     * at most 10 s; a pane that never shows it fails with its last capture. */
    static std::string settledPane(const std::string &t, const std::string &text)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        std::string last;
        while (std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            std::string now = test_support::outputOf(t + "capture-pane -p");
            if (now == last && now.find(text) != std::string::npos)
                return now;
            last = now;
        }
        ADD_FAILURE() << "the tmux pane did not show " << text << "; last capture:\n" << last;
        return last;
    }

    std::string dir, socket;
};

TEST_F(Harness, LessShowsWhatTmuxShows)
{
    /* less draws its prompt last: the file's name, then after a search a colon below the last
     * line shown */
    std::string program = "less " + dir + "/numbers.txt";
    std::string ours = kxrunScreen("--step 'until " + dir + "/numbers.txt' -- " + program);
    EXPECT_EQ(ours, tmuxView(program, dir + "/numbers.txt"));
    EXPECT_NE(ours.find("line number 23\n"), std::string::npos);

    /* a page forward and a search, typed into the program */
    std::string paged = kxrunScreen("--step 'until " + dir +
                                    "/numbers.txt' --step 'type  ' --step 'until line number 46' "
                                    "--step 'type /number 99\\r' --step 'until line number 121' -- " +
                                    program);
    EXPECT_EQ(paged,
              tmuxView(program, dir + "/numbers.txt", "Space /number\\ 99 Enter", "line number 121\n:"));
    EXPECT_NE(paged.find("line number 99\n"), std::string::npos);
}

TEST_F(Harness, VimShowsWhatTmuxShows)
{
    /* tabs, wide and combining characters, a line longer than the screen is wide; no swap
     * file, and Escape taken at once */
    std::string program =
        "vim -u NONE -i NONE -N -n --cmd 'set ttimeout ttimeoutlen=20' " + dir + "/mixed.txt";
    /* vim draws the file's line and byte count last; after the edit, a message shows that vim
     * has left insert mode and read every key */
    std::string ours = kxrunScreen("--step 'until 5L, 186B' -- " + program);
    EXPECT_EQ(ours, tmuxView(program, "5L, 186B"));
    EXPECT_NE(ours.find("wide \xe4\xb8\x80\xe4\xba\x8c then e\xcc\x81 combined"), std::string::npos);

    std::string edited =
        kxrunScreen("--step 'until 5L, 186B' --step 'type jjddOadded\\e:echo toupper(\"edited\")\\r' "
                    "--step 'until EDITED' -- " +
                    program);
    EXPECT_EQ(edited,
              tmuxView(program, "5L, 186B", "jjddOadded Escape ':echo toupper(\"edited\")' Enter", "EDITED"));
    EXPECT_NE(edited.find("first line\n        indented by a tab\nadded\nwwww"), std::string::npos);
}

TEST_F(Harness, AttributesAreListedAsRunsPerRow)
{
    /* bold red is drawn as bright red (bold style 2), without the font's bold */
    std::string out = kxrunScreen("--attrs --rows 2 --cols 10 -- /bin/sh -c "
                                  "'printf \"a\\033[1;4;31mbc\\033[m\"; sleep 0.2'");
    EXPECT_EQ(out, "abc\n\n-- attributes\n"
                   "0 0-0 fg=bbbbbb bg=000000\n"
                   "0 1-2 fg=ff5555 bg=000000 underline\n"
                   "0 3-9 fg=bbbbbb bg=000000\n"
                   "1 0-9 fg=bbbbbb bg=000000\n");
}

TEST_F(Harness, TmuxInsideTheHarnessShowsItsPane)
{
    /* tmux runs inside the harness; its own record of the pane must be what we show above its
     * status line. Intended difference: the status line (last row) is tmux's, not the pane's. */
    std::string t = "tmux -S " + socket + " -f /dev/null ";
    std::string pane = dir + "/pane.txt";
    /* the capture once less, inside tmux, has drawn its prompt */
    std::string ours =
        kxrunScreen("--step 'until " + dir + "/numbers.txt' --step 'run " + t + "capture-pane -p > " + pane +
                    "' -- " + t + "new-session 'less " + dir + "/numbers.txt'");
    std::string captured = readFile(pane);
    ASSERT_FALSE(captured.empty());
    size_t last_row = ours.rfind('\n', ours.size() - 2);
    ASSERT_NE(last_row, std::string::npos);
    EXPECT_EQ(ours.substr(0, last_row + 1), captured);
    EXPECT_NE(ours.find("line number 22\n"), std::string::npos);
}

/* A program slow to draw its first screen, or to answer input, is waited for: a wait for quiet
 * starts once the program has written after its start or the input, and the terminal's echo of
 * what was typed is not the answer. */
TEST(HarnessWaits, ForAProgramThatDrawsLate)
{
    struct Case {
        const char *name, *steps, *program, *screen;
    } const cases[] = {
        {"a first screen, the program gone", "", "sh -c 'sleep 0.6; printf late'", "late\n\n"},
        {"a first screen, the program still running", "", "sh -c 'sleep 0.6; printf late; sleep 30'",
         "late\n\n"},
        {"an answer to typed text", "--step 'until ready' --step 'type x\\r' --step quiet",
         R"(sh -c 'stty -echo; printf ready; read a; sleep 0.6; printf " got $a"; sleep 30')",
         "ready got x\n\n"},
        {"an answer to typed text the terminal echoes",
         "--step 'until ready' --step 'type x\\r' --step quiet",
         R"(sh -c 'printf ready; read a; sleep 0.6; printf " got $a"; sleep 30')", "readyx\n got x\n"},
        {"an answer to a control character the terminal echoes as ^[",
         "--step 'until ready' --step 'type \\ex\\r' --step quiet",
         R"(sh -c 'printf ready; read a; sleep 0.6; printf " got ${#a}"; sleep 30')", "ready^[x\n got 2\n"},
        {"an answer to a resize", "--step 'until ready' --step 'resize 30 3' --step quiet",
         R"(sh -c "trap 'sleep 0.6; printf \" resized\"' WINCH; printf ready; sleep 30 & wait; sleep 30")",
         "ready resized\n\n\n"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(kxrunScreen(std::string("--rows 2 --cols 20 ") + c.steps + " -- " + c.program), c.screen)
            << c.name;
}

constexpr std::chrono::milliseconds quietTime{300}; // kxrun's default

test_support::KxrunRun runWithTwoSecondWaits(const std::string &steps, const std::string &program,
                                             const std::string &variables = "")
{
    return test_support::runKxrun("--rows 2 --cols 20 --timeout 2000 " + steps + " -- " + program, variables);
}

/* A program that writes "ready", then a carriage return every 10 ms, and notes in `record` the
 * time before and after each write ("BEFORE AFTER" a line, in seconds). */
std::string recordedWriter(const std::string &record)
{
    return R"(bash -c 'w() { t=$EPOCHREALTIME; printf "$1"; echo "$t $EPOCHREALTIME" >> )" + record +
           R"(; }; w ready; while :; do w "\r"; sleep 0.01; done')";
}

double inSeconds(std::chrono::system_clock::time_point at)
{
    return std::chrono::duration<double>(at.time_since_epoch()).count();
}

/* The longest the program may have gone without writing while watched from `began` to `ended`,
 * by its record: from before one write to after the next, and from before the last to the end;
 * the whole watch when it wrote nothing. Before its first write it is not yet waited for. */
std::chrono::milliseconds longestPause(const std::string &record, double began, double ended)
{
    std::istringstream lines(record);
    double before = 0, after = 0, lastBefore = began, longest = 0;
    for (bool first = true; lines >> before >> after; first = false) {
        if (!first)
            longest = std::max(longest, after - lastBefore);
        lastBefore = before;
    }
    longest = std::max(longest, ended - lastBefore);
    return std::chrono::milliseconds(static_cast<long long>(longest * 1000));
}

struct RecordedRun {
    test_support::KxrunRun run;
    std::chrono::milliseconds paused; // the longest the program may have gone without writing
};

/* Whether a run on output that never pauses says nothing of the wait: it met the wait while the
 * machine held the program itself for the quiet time, by the program's own record. A run that met
 * it after a shorter pause is kxrun taking output for quiet, and stands to fail. */
bool heldByTheMachine(const RecordedRun &recorded)
{
    return recorded.run.status == 0 && recorded.paused >= quietTime;
}

/* kxrun, its environment set as `variables` says, on output that never pauses; a run the machine
 * held is made again, up to five runs. */
RecordedRun runNeverPausingWriter(const std::string &variables)
{
    const std::filesystem::path record =
        std::filesystem::temp_directory_path() / ("kxrun-writes-" + std::to_string(getpid()) + ".txt");
    RecordedRun recorded;
    for (int attempt = 0; attempt < 5; ++attempt) {
        std::filesystem::remove(record);
        const double began = inSeconds(std::chrono::system_clock::now());
        recorded.run = runWithTwoSecondWaits("", recordedWriter(record.string()), variables);
        recorded.paused =
            longestPause(readFile(record.string()), began, inSeconds(std::chrono::system_clock::now()));
        if (!heldByTheMachine(recorded))
            break;
        std::cout << "the machine held the program for " << recorded.paused.count()
                  << " ms: the case runs again\n";
    }
    std::filesystem::remove(record);
    return recorded;
}

/* A wait that is not met ends the run: the wait is named on standard error, the screen is
 * printed as it is, and the status is 1. */
TEST(HarnessWaits, AWaitNotMetFailsTheRun)
{
    const std::filesystem::path other =
        std::filesystem::temp_directory_path() / ("kxrun-other-" + std::to_string(getpid()) + ".screen");
    std::ofstream(other) << "other\n";
    const std::string untilOther = "until-screen " + other.string();
    struct Case {
        std::string name, steps, program, complaint, screen = "ready\n\n";
    } const cases[] = {
        {"text never shown", "--step 'until never'", "sh -c 'printf ready; sleep 30'",
         "script line 1 (until never): the screen did not show the text within 2000 ms"},
        {"text not shown when the program ends", "--step 'until never'", "sh -c 'printf ready'",
         "script line 1 (until never): the screen did not show the text, and the program has ended"},
        {"a screen never shown", "--step '" + untilOther + "'", "sh -c 'printf ready; sleep 30'",
         "script line 1 (" + untilOther + "): the screen did not show the file's lines within 2000 ms"},
        {"no answer to typed text", "--step 'until ready' --step 'type x' --step quiet",
         "sh -c 'stty -echo; printf ready; sleep 30'",
         "script line 3 (quiet): the program wrote nothing within 2000 ms"},
        {"only the terminal's echo of typed text", "--step 'until ready' --step 'type x' --step quiet",
         "sh -c 'printf ready; sleep 30'", "script line 3 (quiet): the program wrote nothing within 2000 ms",
         "readyx\n\n"},
    };
    for (const Case &c : cases) {
        const test_support::KxrunRun run = runWithTwoSecondWaits(c.steps, c.program);
        EXPECT_EQ(run.status, 1) << c.name;
        EXPECT_EQ(run.complaint, "kxrun: " + c.complaint + "\n") << c.name;
        EXPECT_EQ(run.screen, c.screen) << c.name;
    }
    std::filesystem::remove(other);

    /* Output that never pauses, read at once or by a kxrun held after each read for longer than
     * the quiet time: the output that came meanwhile waits unread, and is no pause. */
    struct NeverPausing {
        const char *name, *variables;
    } const neverPausing[] = {
        {"output that never pauses", ""},
        {"output that never pauses, kxrun held after each read", "KXRUN_STALL_AFTER_READ_MS=400"},
    };
    for (const NeverPausing &c : neverPausing) {
        const auto [run, paused] = runNeverPausingWriter(c.variables);
        EXPECT_EQ(run.status, 1) << c.name << ": "
                                 << (paused < quietTime
                                         ? "kxrun took output for quiet that paused at most "
                                         : "the machine held the program in every run, at last for ")
                                 << paused.count() << " ms";
        EXPECT_EQ(run.complaint, "kxrun: the start: the output did not pause for 300 ms within 2000 ms\n")
            << c.name;
        EXPECT_EQ(run.screen, "ready\n\n") << c.name;
    }
}

/* Only a run that met its wait after the program paused for the quiet time, by its record, is made
 * again: one that met it after a shorter pause, to the millisecond under it, stands and fails, and
 * one that did not meet it stands whatever the pause. */
TEST(HarnessWaits, ARunOnOutputThatNeverPausesIsMadeAgainOnlyWhereTheMachineHeldTheProgram)
{
    using std::chrono::milliseconds;
    struct Case {
        int status;
        milliseconds paused;
        bool madeAgain;
    } const cases[] = {
        {0, milliseconds(15), false}, {0, quietTime - milliseconds(1), false},
        {0, quietTime, true},         {0, milliseconds(900), true},
        {1, milliseconds(15), false}, {1, milliseconds(900), false},
    };
    for (const Case &c : cases) {
        RecordedRun recorded;
        recorded.run.status = c.status;
        recorded.paused = c.paused;
        EXPECT_EQ(heldByTheMachine(recorded), c.madeAgain)
            << "status " << c.status << ", paused " << c.paused.count() << " ms";
    }
}

} // namespace
