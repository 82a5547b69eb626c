/*
 * The session log of a handle: starting, reconfiguring and closing, the existing-file question,
 * failures that keep the previous log, paths that are not regular files refused without waiting,
 * and staged options taken up whole by a new log.
 */
#include "bridge_fixture.h"

#include "../../shared/fifo_reader.h"
#include "../../shared/unix_socket.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

int answer = 0;
std::string asked;
int ask(const char *name)
{
    asked = name;
    return answer;
}

class LogControl : public BridgeHandle {
protected:
    void SetUp() override
    {
        BridgeHandle::SetUp();
        char tmpl[] = "/tmp/kxlogXXXXXX";
        dir = mkdtemp(tmpl);
        asked.clear();
    }
    void TearDown() override
    {
        BridgeHandle::TearDown();
        std::filesystem::remove_all(dir);
    }
    int start(const std::string &name, int clash = -1, int type = 1)
    {
        return kx_terminal_start_log(t, type, (dir + "/" + name).c_str(), "host", 22, clash, 1, 0, ask);
    }
    int reconfigure(const std::string &name, int clash = -1, int type = 1)
    {
        return kx_terminal_reconfigure_log(t, type, (dir + "/" + name).c_str(), "host", 22, clash, 1, 0, ask);
    }
    std::string contents(const std::string &name)
    {
        std::ifstream f(dir + "/" + name, std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }
    void writeFile(const std::string &name, const std::string &data)
    {
        std::ofstream(dir + "/" + name, std::ios::binary) << data;
    }
    std::string dir;
};

TEST_F(LogControl, PrintableOutputGoesToTheLogUntilClosed)
{
    EXPECT_EQ(start("a.log"), 1);
    EXPECT_EQ(start("b.log"), 0); /* a log is open: left alone */
    feed("hi\x1b[1mthere\r\n");
    kx_terminal_close_log(t);
    feed("gone");
    EXPECT_EQ(contents("a.log"), "hithere\r\n");
    EXPECT_FALSE(std::filesystem::exists(dir + "/b.log"));
    EXPECT_STREQ(kx_terminal_log_error(t), "");
}

TEST_F(LogControl, ExistingFilesAskOnceWithTheirName)
{
    writeFile("empty.log", "");
    EXPECT_EQ(start("empty.log"), 1);
    EXPECT_EQ(asked, "");

    writeFile("full.log", "old\n");
    struct Case {
        int answer, result;
        const char *after;
    };
    const Case cases[] = {{1, 1, "old\nx"}, {2, 1, "x"}, {0, -1, "old\n"}};
    for (const Case &c : cases) {
        writeFile("full.log", "old\n");
        answer = c.answer;
        asked.clear();
        EXPECT_EQ(reconfigure("full.log"), c.result) << c.answer;
        EXPECT_EQ(asked, dir + "/full.log");
        feed("x");
        kx_terminal_reconfigure_log(t, 0, "", "", 0, 0, 0, 0, nullptr);
        EXPECT_EQ(contents("full.log"), c.after) << c.answer;
    }
}

TEST_F(LogControl, RefusedArgumentsAndFailuresKeepThePreviousLog)
{
    EXPECT_EQ(reconfigure("x.log", -1, 3), 0);
    EXPECT_EQ(reconfigure("x.log", 2, 1), 0);
    EXPECT_EQ(reconfigure("x.log", -2, 1), 0);
    EXPECT_FALSE(std::filesystem::exists(dir + "/x.log"));

    EXPECT_EQ(start("good.log"), 1);
    EXPECT_EQ(reconfigure("missing/bad.log"), 0);
    std::string expected = "Error writing session log (ASCII mode) to file: " + dir + "/missing/bad.log";
    EXPECT_EQ(kx_terminal_log_error(t), expected);
    feed("still");
    EXPECT_EQ(reconfigure("good.log", 0), 1); /* append to the one still running */
    EXPECT_STREQ(kx_terminal_log_error(t), "");
    kx_terminal_close_log(t);
    EXPECT_EQ(contents("good.log"), "still");

    /* with no question to ask, a clash is a cancel */
    writeFile("held.log", "data");
    EXPECT_EQ(kx_terminal_start_log(t, 1, (dir + "/held.log").c_str(), "", 0, -1, 1, 0, nullptr), 0);
    EXPECT_EQ(contents("held.log"), "data");
}

/* What stands at the log's path when the log starts. */
enum class Planted {
    file_with_data,
    link_to_data,
    link_to_empty,
    dangling_link,
    fifo,
    device,
    folder,
    socket
};

TEST_F(LogControl, OnlyARegularFileIsOpenedAndOpeningNeverWaits)
{
    struct Case {
        Planted planted;
        int result;
        bool asked;
        const char *after; /* read at the path afterwards, through a link; null: no file there */
    };
    const Case cases[] = {
        {Planted::file_with_data, 0, true, "kept\n"}, /* cancelled at the question */
        {Planted::link_to_data, 0, true, "kept\n"},   {Planted::link_to_empty, 1, false, "x"},
        {Planted::dangling_link, 0, false, nullptr},  {Planted::fifo, 0, false, nullptr},
        {Planted::device, 0, false, nullptr},         {Planted::folder, 0, false, nullptr},
        {Planted::socket, 0, false, nullptr},
    };
    answer = 0;
    for (const Case &c : cases) {
        const std::string where = "case " + std::to_string(int(c.planted));
        const std::string name = "log" + std::to_string(int(c.planted));
        const std::string target = name + ".target";
        std::string path = dir + "/" + name;
        switch (c.planted) {
        case Planted::file_with_data: writeFile(name, "kept\n"); break;
        case Planted::link_to_data: writeFile(target, "kept\n"); [[fallthrough]];
        case Planted::dangling_link: std::filesystem::create_symlink(dir + "/" + target, path); break;
        case Planted::link_to_empty:
            writeFile(target, "");
            std::filesystem::create_symlink(dir + "/" + target, path);
            break;
        case Planted::fifo: ASSERT_TRUE(test_support::makeFifo(path)); break;
        case Planted::device: path = "/dev/null"; break;
        case Planted::folder: std::filesystem::create_directory(path); break;
        case Planted::socket: ASSERT_TRUE(test_support::makeSocketFile(path)); break;
        }
        asked.clear();
        test_support::FifoReaderIfBlocked reader(path);
        EXPECT_EQ(kx_terminal_start_log(t, 1, path.c_str(), "host", 22, -1, 1, 0, ask), c.result) << where;
        reader.returned();
        EXPECT_FALSE(reader.neededReader()) << where << ": the open waited for a reader";
        EXPECT_EQ(asked, c.asked ? path : "") << where;
        feed("x");
        kx_terminal_close_log(t);
        if (!c.asked && c.result == 0) {
            EXPECT_EQ(kx_terminal_log_error(t), "Error writing session log (ASCII mode) to file: " + path)
                << where;
        }
        if (c.after) {
            EXPECT_EQ(contents(name), c.after) << where;
        }
        const bool linked = c.planted == Planted::link_to_data || c.planted == Planted::link_to_empty;
        EXPECT_EQ(std::filesystem::exists(dir + "/" + target), linked) << where << ": a file nobody named";
    }
}

TEST_F(LogControl, ANewLogPutsEveryStagedOptionIntoEffect)
{
    ASSERT_EQ(kx_terminal_set_string(t, "line_codepage", "ISO-8859-1"), 1);
    EXPECT_EQ(reconfigure("missing/bad.log"), 0);
    feed("\xe9|");
    EXPECT_STREQ(kx_terminal_cell(t, 0, 0)->text, "\xe2\x96\x92"); /* a failure applies nothing */

    EXPECT_EQ(start("ok.log"), 1);
    feed("\xe9");
    EXPECT_STREQ(kx_terminal_cell(t, 2, 0)->text, "\xc3\xa9"); /* the character set too */
}

} // namespace
