/*
 * vosk keeping and resuming a one-file copy. Live interruptions run on the asyncssh fixture in
 * its "files" mode (paced while a "pace" file exists, cut when a "drop" file appears): a cut
 * connection, a hang-up, SIGTERM and Ctrl-C, each resumed to the exact bytes, SIGKILL at random moments,
 * an upload stopped before anything was committed whose remote partial is still verified whole,
 * and a remote file without write access. Resumes against OpenSSH sshd with internal-sftp start from
 * states made by hand: the exact continuation, and every refusal (a changed remote source, an
 * altered or overlong remote partial, a changed local source, a swapped partial file, a damaged
 * resume file) leaving everything as it was.
 */
#include "support/local_files.h"
#include "support/shared_sshd_test.h"
#include "support/trelk_application.h"

#include "helper/helper_exit.h"
#include "vosk/resume_file.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

namespace {

namespace fs = std::filesystem;
using namespace trelktest;
using sshtest::TempDir;
using vosk::ResumeRecord;

// Large enough that a paced upload lasts well past the server's first sync reply, which waits
// behind every write already sent.
constexpr std::uint64_t kSize = 8u << 20;

enum class Way { download, upload };

std::string wayName(Way way) { return way == Way::download ? "download" : "upload"; }

std::string readAll(const fs::path &path) { return sshtest::readFile(path.string()); }

// One kept copy: its source, where it goes (for a download the local payload, for an upload
// the remote file, both on this machine) and the resume file on the local side.
struct KeptCopy {
    Way way;
    fs::path source, target, resume;

    std::vector<std::string> operands() const
    {
        auto remote = [](const fs::path &path) { return "127.0.0.1:" + path.string(); };
        if (way == Way::download)
            return {remote(source), target.string()};
        return {source.string(), remote(target)};
    }
    std::uint64_t partialSize() const
    {
        std::error_code error;
        std::uint64_t size = fs::file_size(target, error);
        return error ? 0 : size;
    }
    // The committed count of the resume file, 0 while there is none.
    std::uint64_t committed() const
    {
        try {
            return ResumeRecord::load(resume.string()).committed;
        } catch (const helper::FatalError &) {
            return 0;
        }
    }
    // The first n bytes of the partial equal the source's.
    bool prefixMatches(std::uint64_t n) const
    {
        std::string partial = readAll(target), whole = readAll(source);
        return partial.size() >= n && partial.compare(0, n, whole, 0, n) == 0;
    }
};

KeptCopy keptCopy(Way way, const TempDir &local, const TempDir &served)
{
    fs::path here = local.path(), there = served.path();
    KeptCopy copy{way, {}, {}, here / "resume"};
    if (way == Way::download)
        copy.source = there / "source file.bin", copy.target = here / "payload";
    else
        copy.source = here / "source file.bin", copy.target = there / "target.bin";
    sshtest::writePatternFile(copy.source.string(), kSize, way == Way::download ? 7 : 8);
    return copy;
}

struct Outcome {
    std::optional<int> status;
    std::string output; // the terminal's, then the event lines
    std::string events;
};

// One run of vosk with the resume pair the application would choose: resume exactly when the
// resume file exists. With `interruptAt`, `interrupt` happens once it holds, unless the run
// has ended by then.
Outcome runCopy(const std::vector<std::string> &login, const KeptCopy &copy,
                const std::function<bool()> &interruptAt = {},
                const std::function<void(HelperProcess &)> &interrupt = {})
{
    std::vector<std::string> args{fs::exists(copy.resume) ? "-kestrune-sftp-resume"
                                                          : "-kestrune-sftp-keep-partial",
                                  copy.resume.string()};
    args.insert(args.end(), login.begin(), login.end());
    for (const std::string &operand : copy.operands())
        args.push_back(operand);
    TrelkApplication app;
    HelperProcess vosk(helperPath("vosk"), args, copyEnvironment(), true);
    vosk.onMessage = std::ref(app);
    if (interruptAt && vosk.waitUntil([&] { return interruptAt() || vosk.exited(); }, 60000) &&
        !vosk.exited())
        interrupt(vosk);
    Outcome outcome;
    outcome.status = vosk.waitExit(60000);
    outcome.events = events(vosk);
    outcome.output = vosk.output() + outcome.events;
    return outcome;
}

// N of the "Resuming ... at byte N" line.
std::optional<std::uint64_t> resumedAt(const Outcome &outcome, Way way)
{
    const std::string prefix = "Resuming " + wayName(way) + " at byte ";
    const std::size_t at = outcome.output.find(prefix);
    if (at == std::string::npos)
        return std::nullopt;
    const std::size_t digits = at + prefix.size();
    const std::size_t end = outcome.output.find_first_not_of("0123456789", digits);
    if (end == digits)
        return std::nullopt;
    return std::stoull(outcome.output.substr(digits, end - digits));
}

#define EXPECT_COMPLETE(copy, outcome)                                                                       \
    do {                                                                                                     \
        EXPECT_EQ((outcome).status, 0) << (outcome).output;                                                  \
        EXPECT_TRUE(sshtest::sameContents((copy).source.string(), (copy).target.string()));                  \
        EXPECT_FALSE(fs::exists((copy).resume));                                                             \
    } while (0)

// The paced fixture, one for the whole run.
class PacedServer {
public:
    static PacedServer &shared()
    {
        static PacedServer server;
        return server;
    }
    bool running() const { return server_.running(); }
    std::vector<std::string> login() const
    {
        return {"-sftp", "-P", std::to_string(server_.port()), "-noagent", "-l", "anyone"};
    }
    void pace(bool on) const { server_.pace(on); }
    // Cuts the connections the server has now; later ones are served.
    void drop() const { server_.drop(); }

private:
    sshtest::PacedSftpServer server_;
};

// A test on the paced fixture, which it leaves unpaced however it ends.
template <class Base>
class OnPacedServer : public Base {
protected:
    void SetUp() override { ASSERT_TRUE(paced_.running()); }
    void TearDown() override { paced_.pace(false); }

    PacedServer &paced_ = PacedServer::shared();
};

class PacedCopies : public OnPacedServer<::testing::TestWithParam<Way>> {
protected:
    TempDir local_, served_;
};

using PacedUpload = OnPacedServer<::testing::Test>;

// A copy cut off by the server, hung up, terminated or stopped by Ctrl-C keeps its partial and its
// resume file, ends with status 1 (a signal's end saying the copy was cancelled), and continues from
// a nonzero byte to the exact bytes. A download is interrupted as soon as its partial file holds 64
// KiB, so its offset comes from what the interruption recorded; an upload once its server-synced
// count has.
TEST_P(PacedCopies, AnInterruptedCopyResumesToTheExactBytes)
{
    struct Case {
        const char *name;
        std::function<void(HelperProcess &)> interrupt;
        bool cancelled; // by a signal
    };
    for (const Case &c : {Case{"cut", [this](HelperProcess &) { paced_.drop(); }, false},
                          Case{"hang-up", [](HelperProcess &vosk) { vosk.hangUp(); }, true},
                          Case{"terminated", [](HelperProcess &vosk) { kill(vosk.pid(), SIGTERM); }, true},
                          Case{"Ctrl-C", [](HelperProcess &vosk) { vosk.type("\x03"); }, true}}) {
        SCOPED_TRACE(c.name);
        TempDir local, served;
        KeptCopy copy = keptCopy(GetParam(), local, served);
        paced_.pace(true);
        auto enough = [&] {
            return (GetParam() == Way::download ? copy.partialSize() : copy.committed()) >= 65536;
        };
        Outcome cut = runCopy(paced_.login(), copy, enough, c.interrupt);
        EXPECT_EQ(cut.status, 1) << cut.output;
        EXPECT_EQ(cut.events.find("The copy was cancelled.") != std::string::npos, c.cancelled) << cut.events;
        ASSERT_TRUE(fs::exists(copy.resume)) << cut.output;
        EXPECT_LT(copy.partialSize(), kSize);
        EXPECT_GE(copy.committed(), 65536u);
        EXPECT_TRUE(copy.prefixMatches(copy.committed()));

        paced_.pace(false);
        Outcome resumed = runCopy(paced_.login(), copy);
        EXPECT_COMPLETE(copy, resumed);
        std::optional<std::uint64_t> at = resumedAt(resumed, GetParam());
        ASSERT_TRUE(at) << resumed.output;
        EXPECT_GE(*at, 65536u);
        EXPECT_LT(*at, kSize);
    }
}

// SIGKILL at random moments (before the connection, during the copy, during a resume) never
// leaves a record ahead of its data: every committed count names bytes equal to the source's,
// and the last run completes with the exact bytes or refuses.
TEST_P(PacedCopies, KillsAtRandomMomentsNeverCorruptTheResult)
{
    KeptCopy copy = keptCopy(GetParam(), local_, served_);
    std::mt19937 random(GetParam() == Way::download ? 11 : 12);
    paced_.pace(true);
    bool finished = false;
    for (int round = 0; round < 8 && !finished; round++) {
        SCOPED_TRACE(round);
        std::uint64_t threshold = round == 0 ? 0 : copy.partialSize() + random() % (kSize / 4);
        Outcome killed = runCopy(
            paced_.login(), copy, [&] { return threshold == 0 || copy.partialSize() >= threshold; },
            [](HelperProcess &vosk) { kill(vosk.pid(), SIGKILL); });
        finished = killed.status == 0;
        if (fs::exists(copy.resume)) {
            EXPECT_TRUE(copy.prefixMatches(copy.committed())) << copy.committed();
        }
    }
    paced_.pace(false);
    if (!finished) {
        Outcome last = runCopy(paced_.login(), copy);
        finished = last.status == 0;
        if (!finished) {
            EXPECT_TRUE(last.output.find("Cannot resume") != std::string::npos ||
                        last.output.find("conflicting local names") != std::string::npos)
                << last.output;
        }
    }
    if (finished) {
        EXPECT_TRUE(sshtest::sameContents(copy.source.string(), copy.target.string()));
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, PacedCopies, ::testing::Values(Way::download, Way::upload),
                         [](const auto &info) { return wayName(info.param); });

// The size of the remote file once nothing lands in it any more: the server may still be
// working through writes the interrupted run sent. The old connection is cut at its next
// request, and the file has to stay the same for a quarter of a second.
std::uint64_t settledSize(const PacedServer &paced, const KeptCopy &copy)
{
    paced.drop();
    paced.pace(false);
    std::uint64_t size = copy.partialSize();
    for (int quiet = 0; quiet < 5;) {
        ::usleep(50000);
        std::uint64_t now = copy.partialSize();
        quiet = now == size ? quiet + 1 : 0;
        size = now;
    }
    return size;
}

// An upload stopped as soon as 64 KiB have landed, long before the server's first sync reply
// (which waits behind every write already sent), leaves a record that commits nothing. Its
// resume still reads the whole remote partial back: with the first byte altered it is refused
// without a write and the resume file stays; with that byte restored it continues from the
// partial's end to the exact bytes.
TEST_F(PacedUpload, AResumeVerifiesAPartialThatNothingCommitted)
{
    struct Case {
        const char *name;
        std::function<void(HelperProcess &)> interrupt;
    };
    const std::string refusal = "Cannot resume: the remote partial file does not match the local source; "
                                "the partial data was left as it is.";
    for (const Case &c : {Case{"hang-up", [](HelperProcess &vosk) { vosk.hangUp(); }},
                          Case{"kill", [](HelperProcess &vosk) { kill(vosk.pid(), SIGKILL); }}}) {
        SCOPED_TRACE(c.name);
        TempDir local, served;
        KeptCopy copy = keptCopy(Way::upload, local, served);
        paced_.pace(true);
        Outcome cut = runCopy(
            paced_.login(), copy, [&] { return copy.partialSize() >= 65536; }, c.interrupt);
        std::uint64_t landed = settledSize(paced_, copy);
        EXPECT_NE(cut.status, 0) << cut.output;
        ASSERT_TRUE(fs::exists(copy.resume)) << cut.output;
        ASSERT_EQ(copy.committed(), 0u) << "the interruption came after a sync";
        ASSERT_GE(landed, 65536u);
        ASSERT_LT(landed, kSize);
        ASSERT_TRUE(copy.prefixMatches(landed));

        const std::string kept = readAll(copy.target);
        std::string altered = kept;
        altered[0] = static_cast<char>(~altered[0]);
        std::ofstream(copy.target, std::ios::binary | std::ios::trunc) << altered;
        const std::string record = readAll(copy.resume);
        Outcome refused = runCopy(paced_.login(), copy);
        EXPECT_EQ(refused.status, 1) << refused.output;
        EXPECT_NE(refused.output.find("FATAL ERROR: " + refusal), std::string::npos) << refused.output;
        EXPECT_NE(refused.events.find(refusal), std::string::npos) << refused.events;
        EXPECT_EQ(refused.output.find("Resuming"), std::string::npos);
        EXPECT_TRUE(readAll(copy.target) == altered) << "the refused resume wrote to the partial";
        EXPECT_EQ(readAll(copy.resume), record);

        std::ofstream(copy.target, std::ios::binary | std::ios::trunc) << kept;
        Outcome resumed = runCopy(paced_.login(), copy);
        EXPECT_COMPLETE(copy, resumed);
        EXPECT_EQ(resumedAt(resumed, Way::upload), landed) << resumed.output;
    }
}

// The server refuses to open a file without its owner's write bit for writing: an upload
// cannot resume into it, and it stays as it was.
TEST_F(PacedUpload, AResumeNeedsWriteAccessToTheRemoteFile)
{
    TempDir local, served;
    KeptCopy copy = keptCopy(Way::upload, local, served);
    paced_.pace(true);
    Outcome cut = runCopy(
        paced_.login(), copy, [&] { return copy.committed() >= 65536; },
        [this](HelperProcess &) { paced_.drop(); });
    paced_.pace(false);
    ASSERT_TRUE(fs::exists(copy.resume)) << cut.output;
    fs::permissions(copy.target, fs::perms::owner_read);
    std::string before = readAll(copy.target);
    Outcome refused = runCopy(paced_.login(), copy);
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.output.find("must be readable and writable to resume"), std::string::npos)
        << refused.output;
    EXPECT_EQ(readAll(copy.target), before);
    EXPECT_TRUE(fs::exists(copy.resume));
}

class ResumeAgainstSshd : public sshtest::SharedSshdTest {
protected:
    static void SetUpTestSuite() { server_ = new sshtest::SshdServer({}, "Subsystem sftp internal-sftp\n"); }

    static std::vector<std::string> login()
    {
        return {"-sftp", "-P", std::to_string(server_->port()), "-noagent", "-l",
                "root",  "-i", server_->userKeyPath()};
    }

    // The state an interrupted copy leaves after `committed` bytes, made by hand: the partial
    // holds them and `tail` unrecorded bytes after them, and the resume file says so.
    static void interrupted(const KeptCopy &copy, std::uint64_t committed, const std::string &tail)
    {
        std::string source = readAll(copy.source);
        std::ofstream(copy.target, std::ios::binary | std::ios::trunc) << source.substr(0, committed) << tail;
        struct stat local {
        }, remote{};
        ResumeRecord record;
        record.direction = copy.way == Way::download ? vosk::Direction::download : vosk::Direction::upload;
        if (copy.way == Way::download) {
            ::stat(copy.source.c_str(), &remote);
            ::stat(copy.target.c_str(), &local);
            record.remotePath = copy.source;
            record.remoteSize = static_cast<std::uint64_t>(remote.st_size);
            record.remoteMtime = static_cast<std::uint64_t>(remote.st_mtime);
        } else {
            ::stat(copy.source.c_str(), &local);
            record.remotePath = copy.target;
            record.localSize = static_cast<std::uint64_t>(local.st_size);
            record.localMtime = static_cast<std::uint64_t>(local.st_mtim.tv_sec) * 1000000000u +
                                static_cast<std::uint64_t>(local.st_mtim.tv_nsec);
        }
        record.localDevice = local.st_dev;
        record.localInode = local.st_ino;
        record.committed = committed;
        record.store(copy.resume.string());
    }

    TempDir local_, served_;
};

// Where a resume continues. A download's bytes past the committed count were never synced: the
// partial file is cut back, so a longer tail of junk cannot survive. An upload's remote partial
// is verified to its end, so it continues from there, however far past the count that is; an
// upload stopped before its remote file was made starts it afresh.
TEST_F(ResumeAgainstSshd, AResumeContinuesWhereTheVerifiedPartEnds)
{
    struct Case {
        const char *name;
        Way way;
        std::uint64_t committed;
        std::uint64_t tail; // bytes after the committed ones: junk for a download, the source's for an upload
        std::uint64_t resumedAt;
        bool remoteMissing = false;
    };
    const std::vector<Case> cases{
        {"download with junk past the count", Way::download, 1000000, kSize, 1000000},
        {"upload with more past the count", Way::upload, 1000000, 2000000, 3000000},
        {"upload with nothing committed", Way::upload, 0, 3000000, 3000000},
        {"upload already whole", Way::upload, 1000000, kSize - 1000000, kSize},
        {"upload before its remote file", Way::upload, 0, 0, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempDir local, served;
        KeptCopy copy = keptCopy(c.way, local, served);
        interrupted(copy, c.committed,
                    c.way == Way::download ? std::string(c.tail, 'j')
                                           : readAll(copy.source).substr(c.committed, c.tail));
        if (c.remoteMissing)
            fs::remove(copy.target);
        Outcome resumed = runCopy(login(), copy);
        EXPECT_COMPLETE(copy, resumed);
        EXPECT_EQ(resumedAt(resumed, c.way), c.resumedAt) << resumed.output;
        // The whole file's bytes, those of the earlier run among them.
        EXPECT_NE(resumed.output.find("100%  " + std::to_string(fs::file_size(copy.source)) + " bytes\r"),
                  std::string::npos)
            << resumed.output;
    }
}

void setMtime(const fs::path &path, time_t seconds)
{
    timeval times[2] = {{seconds, 0}, {seconds, 0}};
    ::utimes(path.c_str(), times);
}

// Every refusal is a clear line and status 1, with the partial, the source and the resume file
// exactly as they were (the partial not even rewritten in place).
TEST_F(ResumeAgainstSshd, RefusedResumesLeaveEverythingAsItWas)
{
    struct Case {
        const char *name;
        Way way;
        std::function<void(const KeptCopy &)> spoil;
        const char *line;
    };
    auto rewrite = [](const fs::path &file, const std::function<void(std::string &)> &change) {
        std::string text = readAll(file);
        change(text);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    };
    auto replaceField = [&](const char *field, const char *value) {
        return [&rewrite, field, value](const KeptCopy &copy) {
            rewrite(copy.resume, [&](std::string &text) {
                std::size_t at = text.find(std::string("\n") + field + " ") + 1;
                text.replace(at, text.find('\n', at) - at, std::string(field) + " " + value);
            });
        };
    };
    const std::vector<Case> cases{
        {"remote mtime", Way::download, [](const KeptCopy &c) { setMtime(c.source, 1234567); },
         "remote source changed"},
        {"remote size", Way::download,
         [](const KeptCopy &c) { std::ofstream(c.source, std::ios::app) << "more"; },
         "remote source changed"},
        {"remote prefix", Way::upload,
         [&](const KeptCopy &c) {
             rewrite(c.target, [](std::string &t) { t[0] = static_cast<char>(~t[0]); });
         },
         "does not match the local source"},
        {"remote prefix short", Way::upload, [](const KeptCopy &c) { fs::resize_file(c.target, 1000); },
         "does not match the local source"},
        // Bytes past the count are verified like the rest, so junk there is refused, not cut.
        {"junk past the count", Way::upload,
         [](const KeptCopy &c) { std::ofstream(c.target, std::ios::app) << "junk"; },
         "does not match the local source"},
        {"remote longer than the source", Way::upload,
         [](const KeptCopy &c) {
             fs::copy_file(c.source, c.target, fs::copy_options::overwrite_existing);
             std::ofstream(c.target, std::ios::app) << "x";
         },
         "does not match the local source"},
        {"local source", Way::upload, [](const KeptCopy &c) { setMtime(c.source, 1234567); },
         "the local source changed"},
        {"partial is a link", Way::download,
         [](const KeptCopy &c) {
             fs::rename(c.target, c.target.string() + ".real");
             fs::create_symlink(c.target.string() + ".real", c.target);
         },
         "not the one the transfer kept"},
        {"partial replaced", Way::download,
         [](const KeptCopy &c) {
             fs::copy_file(c.target, c.target.string() + ".copy");
             fs::rename(c.target.string() + ".copy", c.target);
         },
         "not the one the transfer kept"},
        {"partial shorter", Way::download, [](const KeptCopy &c) { fs::resize_file(c.target, 1000); },
         "shorter than what was committed"},
        {"resume file cut short", Way::download,
         [&](const KeptCopy &c) { rewrite(c.resume, [](std::string &t) { t.resize(t.size() - 4); }); },
         "The resume file cannot be used (cut short)"},
        {"resume file cut at a line", Way::upload,
         [&](const KeptCopy &c) {
             rewrite(c.resume, [](std::string &t) { t.resize(t.rfind("committed")); });
         },
         "The resume file cannot be used (cut short)"},
        {"garbled count", Way::download, replaceField("committed", "10x0"), "cannot be used (bad number)"},
        {"signed count", Way::upload, replaceField("committed", "+5"), "cannot be used (bad number)"},
        {"huge count", Way::download, replaceField("committed", "99999999999999999999999"),
         "cannot be used (bad number)"},
        {"count past the source", Way::download, replaceField("committed", "9999999999"),
         "committed bytes past the end of the source"},
        {"bad path", Way::upload, replaceField("remote-path", "2f6"), "cannot be used (bad remote path)"},
        {"another transfer", Way::download, replaceField("remote-path", "2f656c73657768657265"),
         "belongs to another transfer"},
        {"other direction", Way::download, replaceField("direction", "upload"),
         "committed bytes past the end of the source"},
        {"trailing line", Way::download,
         [&](const KeptCopy &c) { rewrite(c.resume, [](std::string &t) { t += "committed 0\n"; }); },
         "unexpected lines after its end"},
        {"resume file is a link", Way::download,
         [](const KeptCopy &c) {
             fs::rename(c.resume, c.resume.string() + ".real");
             fs::create_symlink(c.resume.string() + ".real", c.resume);
         },
         "cannot be read"},
        {"resume file too large", Way::upload,
         [](const KeptCopy &c) {
             std::ofstream(c.resume, std::ios::app) << std::string(vosk::kMaxResumeFile, 'x');
         },
         "cannot be used (too large)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempDir local, served;
        KeptCopy copy = keptCopy(c.way, local, served);
        interrupted(copy, 500000, "");
        c.spoil(copy);
        std::string partial = readAll(copy.target), source = readAll(copy.source),
                    resume = readAll(copy.resume);
        fs::file_time_type written = fs::last_write_time(copy.target);
        Outcome refused = runCopy(login(), copy);
        EXPECT_EQ(refused.status, 1) << refused.output;
        EXPECT_NE(refused.output.find(c.line), std::string::npos) << refused.output;
        EXPECT_EQ(refused.output.find("Resuming"), std::string::npos);
        EXPECT_EQ(readAll(copy.target), partial);
        EXPECT_EQ(fs::last_write_time(copy.target), written);
        EXPECT_EQ(readAll(copy.source), source);
        EXPECT_EQ(readAll(copy.resume), resume);
    }
}

} // namespace
