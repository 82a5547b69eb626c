/*
 * The session log through kx_logger on a fixed clock in a temporary folder: the header line,
 * which bytes each log type keeps, every existing-file policy with the question, file modes,
 * output queued while the file opens, and the failure texts (a missing folder, and a file that
 * cannot grow for write, flush and close failures).
 */
#include "logging/kx_logger.h"
#include "logging/log_context.h"

#include "base/filename.h"
#include "conf/conf.h"
#include "platform/clock.h"

#include "../../shared/file_size_limit.h"
#include "../process/child_harness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

time_t fixedTime() { return 1700000000; } // 2023-11-14 22:13:20 UTC

constexpr char header[] = "=~=~=~=~=~=~=~=~=~=~=~= Morva log 2023.11.14 22:13:20 =~=~=~=~=~=~=~=~=~=~=~=\r\n";

/* What the question callback saw and will answer. */
std::vector<std::string> asked;
int answer;
int recordQuestion(const char *filename)
{
    asked.push_back(filename);
    return answer;
}

std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const std::string &path, const std::string &contents, mode_t mode)
{
    std::ofstream(path, std::ios::binary) << contents;
    chmod(path.c_str(), mode);
}

mode_t fileMode(const std::string &path)
{
    struct stat st = {};
    stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

class SessionLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/kestrune-log-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        old_tz_ = getenv("TZ") ? getenv("TZ") : "";
        setenv("TZ", "UTC", 1);
        tzset();
        set_time_source(fixedTime);
        old_umask_ = umask(022);
        asked.clear();
        answer = 0;
        conf_ = conf_new();
        conf_set_int(conf_, CONF_Protocol, 1);
        conf_set_str(conf_, CONF_HostName, "example.org");
        conf_set_str(conf_, CONF_SerialLine, "");
        conf_set_int(conf_, CONF_PortNumber, 22);
        conf_set_int(conf_, CONF_LogType, int(LogType::printable));
        conf_set_int(conf_, CONF_LogFileClash, -1);
        conf_set_bool(conf_, CONF_LogFlush, true);
        conf_set_bool(conf_, CONF_LogHeader, true);
        setName("session.log");
        fds_before_ = openDescriptors();
    }
    void TearDown() override
    {
        EXPECT_EQ(openDescriptors(), fds_before_) << "a log file was left open";
        conf_free(conf_);
        umask(old_umask_);
        set_time_source(nullptr);
        setenv("TZ", old_tz_.c_str(), 1);
        tzset();
        std::filesystem::remove_all(dir_);
    }

    std::string path(const std::string &name) const { return dir_ + "/" + name; }
    void setName(const std::string &full_path)
    {
        Filename *fn = filename_from_str(full_path[0] == '/' ? full_path.c_str() : path(full_path).c_str());
        conf_set_filename(conf_, CONF_LogFileName, fn);
        filename_free(fn);
    }
    /* Opens a logger, writes `output` as displayed text and closes it; returns the error. */
    std::string logAndClose(const std::string &output, kx_log_question_fn ask = recordQuestion)
    {
        kx_logger *logger = kx_logger_open(conf_, ask);
        if (LogContext *ctx = kx_logger_context(logger))
            for (unsigned char c : output)
                logtraffic(ctx, c, LogType::printable);
        kx_logger_close(logger);
        std::string error = kx_logger_error(logger);
        cancelled_ = kx_logger_cancelled(logger);
        kx_logger_free(logger);
        return error;
    }

    Conf *conf_ = nullptr;
    std::string dir_;
    bool cancelled_ = false;

private:
    std::string old_tz_;
    mode_t old_umask_ = 0;
    std::set<int> fds_before_;
};

TEST_F(SessionLogTest, NewFileStartsWithTheHeaderAndIsPrivate)
{
    EXPECT_EQ(logAndClose("hello\r\n"), "");
    EXPECT_FALSE(cancelled_);
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(readFile(path("session.log")), std::string(header) + "hello\r\n");
    EXPECT_EQ(fileMode(path("session.log")), 0600u);

    conf_set_bool(conf_, CONF_LogHeader, false);
    setName("plain.log");
    EXPECT_EQ(logAndClose("hello"), "");
    EXPECT_EQ(readFile(path("plain.log")), "hello");
}

TEST_F(SessionLogTest, EachTypeKeepsOnlyItsOwnTraffic)
{
    conf_set_bool(conf_, CONF_LogHeader, false);
    for (LogType type : {LogType::printable, LogType::raw}) {
        conf_set_int(conf_, CONF_LogType, int(type));
        setName("type" + std::to_string(int(type)));
        kx_logger *logger = kx_logger_open(conf_, nullptr);
        LogContext *ctx = kx_logger_context(logger);
        logtraffic(ctx, 'p', LogType::printable);
        logtraffic(ctx, 'r', LogType::raw);
        kx_logger_free(logger);
    }
    EXPECT_EQ(readFile(path("type1")), "p");
    EXPECT_EQ(readFile(path("type2")), "r");

    conf_set_int(conf_, CONF_LogType, int(LogType::none));
    setName("none");
    EXPECT_EQ(logAndClose("x"), "");
    EXPECT_NE(access(path("none").c_str(), F_OK), 0) << "a log of type none made a file";
}

TEST_F(SessionLogTest, ExistingFilePoliciesAndTheQuestion)
{
    struct Case {
        int clash, answer;
        bool asks, cancelled;
        const char *contents;
    };
    const Case cases[] = {
        {0, 0, false, false, "old\nnew"}, {1, 0, false, false, "new"}, {-1, 1, true, false, "old\nnew"},
        {-1, 2, true, false, "new"},      {-1, 7, true, false, "new"}, {-1, 0, true, true, "old\n"},
        {-1, -1, true, true, "old\n"}, // a negative answer cancels too
    };
    conf_set_bool(conf_, CONF_LogHeader, false);
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "clash " << c.clash << " answer " << c.answer);
        writeFile(path("session.log"), "old\n", 0644);
        conf_set_int(conf_, CONF_LogFileClash, c.clash);
        asked.clear();
        answer = c.answer;
        EXPECT_EQ(logAndClose("new"), "");
        EXPECT_EQ(cancelled_, c.cancelled);
        EXPECT_EQ(asked, c.asks ? std::vector<std::string>{path("session.log")} : std::vector<std::string>{});
        EXPECT_EQ(readFile(path("session.log")), c.contents);
        EXPECT_EQ(fileMode(path("session.log")), 0644u) << "an existing file's mode changed";
    }
}

TEST_F(SessionLogTest, OnlyANonEmptyRegularFileRaisesTheQuestion)
{
    writeFile(path("session.log"), "", 0644);
    EXPECT_EQ(logAndClose("x"), "");
    EXPECT_TRUE(asked.empty());
    EXPECT_FALSE(cancelled_);

    // Asking with no one to answer is a cancel.
    writeFile(path("session.log"), "old", 0644);
    EXPECT_EQ(logAndClose("x", nullptr), "");
    EXPECT_TRUE(cancelled_);
    EXPECT_EQ(readFile(path("session.log")), "old");
}

TEST_F(SessionLogTest, PlaceholdersNameTheFile)
{
    conf_set_str(conf_, CONF_HostName, "a/b");
    setName("&h-&P-&Y&M&D-&T.log");
    EXPECT_EQ(logAndClose("x"), "");
    EXPECT_EQ(readFile(path("a.b-22-20231114-221320.log")), std::string(header) + "x");
}

TEST_F(SessionLogTest, AMissingFolderFailsWithTheOutcomeText)
{
    struct Case {
        LogType type;
        const char *word;
    };
    for (const Case &c : {Case{LogType::printable, "ASCII"}, Case{LogType::raw, "raw"}}) {
        conf_set_int(conf_, CONF_LogType, int(c.type));
        setName("missing/x.log");
        EXPECT_EQ(logAndClose("x"), std::string("Error writing session log (") + c.word +
                                        " mode) to file: " + path("missing/x.log"));
        EXPECT_FALSE(cancelled_);
    }
}

TEST_F(SessionLogTest, FailuresOnAFileThatCannotGrowStopLogging)
{
    setName("full.log");
    const test_support::FileSizeLimit full(0);
    // The header is flushed as the file opens.
    EXPECT_EQ(logAndClose(""), "Disabled writing session log due to error while flushing");

    conf_set_bool(conf_, CONF_LogHeader, false);
    EXPECT_EQ(logAndClose(std::string(100000, 'x')),
              "Disabled writing session log due to error while writing");
    EXPECT_EQ(logAndClose("short"), "Disabled writing session log due to error while closing");

    kx_logger *logger = kx_logger_open(conf_, nullptr);
    LogContext *ctx = kx_logger_context(logger);
    logtraffic(ctx, 'x', LogType::printable);
    logflush(ctx);
    EXPECT_STREQ(kx_logger_error(logger), "Disabled writing session log due to error while flushing");
    kx_logger_free(logger);
}

/* A policy whose question writes to the log, as output arriving mid-open would. */
struct QueueingPolicy {
    LogPolicy policy;
    LogContext *ctx;
};
void ignoreText(LogPolicy *, const char *) {}
LogOpenMode writeWhileAsked(LogPolicy *lp, const Filename *)
{
    logwrite(reinterpret_cast<QueueingPolicy *>(lp)->ctx, "early", 5);
    return LogOpenMode::append;
}
const LogPolicyVtable queueing_vtable = {ignoreText, writeWhileAsked, ignoreText};

TEST_F(SessionLogTest, OutputDuringTheQuestionIsWrittenAfterTheHeader)
{
    writeFile(path("session.log"), "old\n", 0600);
    QueueingPolicy qp{{&queueing_vtable}, nullptr};
    qp.ctx = log_init(&qp.policy, conf_);
    logfopen(qp.ctx);
    logwrite(qp.ctx, "late", 4);
    log_free(qp.ctx);
    EXPECT_EQ(readFile(path("session.log")), std::string("old\n") + header + "earlylate");
}

TEST(KxLogger, NullLoggerQueries)
{
    EXPECT_EQ(kx_logger_context(nullptr), nullptr);
    EXPECT_STREQ(kx_logger_error(nullptr), "");
    EXPECT_EQ(kx_logger_cancelled(nullptr), 0);
    kx_logger_free(nullptr);
}

} // namespace
