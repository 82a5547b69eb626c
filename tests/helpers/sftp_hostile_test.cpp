/*
 * The SFTP client against the hostile python3 server (fixtures/hostile_sftp_server.py) on a
 * socket pair: each spoilt reply ends the one SFTP session with its own error and event line,
 * answers what was outstanding, and leaves the local file as written so far; short reads still
 * give a byte-identical copy, and the server's text is sanitised.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <fcntl.h>

#include "support/local_files.h"
#include "support/sftp_peer.h"
#include "support/sshd_server.h"
#include "../shared/test_paths.h"

namespace {

using namespace sshtest;
using namespace ssh::sftp;

std::vector<std::string> hostile(const std::string &mode, uint64_t size = 600000)
{
    return {"/usr/bin/python3", test_support::testData() + "/hostile_sftp_server.py", mode,
            std::to_string(size)};
}

// The fixture's pattern, as its pattern() makes it.
std::string fixturePattern(size_t size)
{
    std::string out(size, '\0');
    for (size_t i = 0; i < size; i++)
        out[i] = static_cast<char>((i * 131 + (i >> 12)) & 0xFF);
    return out;
}

enum class Ask { Stat, Open, Read, List };

struct HostileCase {
    const char *mode;
    Ask ask;
    SftpError error;
    const char *line; // part of the event line
};

const HostileCase kCases[] = {
    {"oversized", Ask::Stat, SftpError::messageTooLarge, "message too large (length 2147483647)"},
    {"mismatched-id", Ask::Stat, SftpError::unknownId, "reply to no outstanding request"},
    {"truncated", Ask::Stat, SftpError::malformed, "malformed message (message type 101)"},
    {"cut-stream", Ask::Stat, SftpError::connectionLost, "connection lost"},
    {"trailing", Ask::Stat, SftpError::malformed, "malformed message (message type 105)"},
    {"wrong-type", Ask::Open, SftpError::wrongReply, "reply of the wrong type"},
    {"big-handle", Ask::Open, SftpError::malformed, "malformed message (message type 102)"},
    {"long-data", Ask::Read, SftpError::dataTooLong, "more data than asked for"},
    {"huge-count", Ask::List, SftpError::malformed, "malformed message (message type 104)"},
    {"nul-name", Ask::List, SftpError::malformed, "malformed message (message type 104)"},
};

TEST(SftpHostile, EachSpoiltReplyEndsTheSessionCleanlyWithItsError)
{
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.mode);
        TempDir dir;
        SftpPeer peer(hostile(c.mode));
        ASSERT_TRUE(peer.client().ready()) << peer.end_line;
        SftpCalls &calls = peer.calls();
        Status answer;
        uint64_t written = 0;
        switch (c.ask) {
        case Ask::Stat:
            answer = calls.attrs([&](auto cb) { return peer.client().stat("/x", cb); }).first;
            break;
        case Ask::Open: answer = calls.open("/x", open_flag::read).first; break;
        case Ask::List: answer = calls.list("/x").first; break;
        case Ask::Read: {
            LocalFile out(dir.file("copy"), O_RDWR | O_CREAT | O_TRUNC);
            TransferResult r = calls.download("/x", out.fd, 0);
            answer = r.status;
            written = r.bytes;
            break;
        }
        }
        EXPECT_EQ(answer.code, StatusCode::connectionLost);
        EXPECT_EQ(peer.ended, c.error);
        EXPECT_NE(peer.end_line.find(c.line), std::string::npos) << peer.end_line;
        EXPECT_EQ(peer.end_line.rfind("SFTP session ended: ", 0), 0u);
        EXPECT_EQ(peer.client().outstanding(), 0u);
        EXPECT_FALSE(peer.client().stat("/x", [](const Status &, const Attrs &) {}));
        if (c.ask == Ask::Read) {
            // The file holds what arrived before the bad reply, untouched past it.
            EXPECT_EQ(readFile(dir.file("copy")).size(), written);
        }
    }
}

TEST(SftpHostile, AnotherVersionIsRefusedBeforeAnyRequest)
{
    SftpPeer peer(hostile("bad-version"));
    EXPECT_FALSE(peer.client().ready());
    EXPECT_EQ(peer.ended, SftpError::unsupportedVersion);
}

TEST(SftpHostile, ShortReadsAreAskedAgainAndTheCopyIsByteIdentical)
{
    constexpr size_t kSize = 600000;
    TempDir dir;
    SftpPeer peer(hostile("short-reads", kSize));
    ASSERT_TRUE(peer.client().ready());
    LocalFile out(dir.file("copy"), O_RDWR | O_CREAT | O_TRUNC);
    TransferResult r = peer.calls().download("/x", out.fd, 0);
    ASSERT_TRUE(r.ok()) << r.status.message;
    EXPECT_EQ(r.bytes, kSize);
    EXPECT_EQ(r.end, kSize);
    EXPECT_EQ(readFile(dir.file("copy")), fixturePattern(kSize));

    // From an offset, with the rest of the file already in place.
    LocalFile tail(dir.file("tail"), O_RDWR | O_CREAT | O_TRUNC);
    TransferResult from = peer.calls().download("/x", tail.fd, 250001);
    ASSERT_TRUE(from.ok());
    EXPECT_EQ(from.bytes, kSize - 250001);
    EXPECT_EQ(readFile(dir.file("tail")).substr(250001), fixturePattern(kSize).substr(250001));
}

// Short reads leave gaps that are asked for again after later data arrived: the settled offset
// only rises, never passes a gap, and every byte below it is already the file's.
TEST(SftpHostile, TheSettledOffsetNeverPassesAGap)
{
    constexpr size_t kSize = 600000;
    TempDir dir;
    SftpPeer peer(hostile("short-reads", kSize));
    ASSERT_TRUE(peer.client().ready());
    LocalFile out(dir.file("copy"), O_RDWR | O_CREAT | O_TRUNC);
    const std::string expected = fixturePattern(kSize);
    std::vector<uint64_t> settled;
    bool prefixes_held = true;
    TransferOptions options;
    options.settled = [&](uint64_t offset) {
        settled.push_back(offset);
        std::string prefix(offset - 1000, '\0');
        prefixes_held = prefixes_held &&
                        pread(out.fd, prefix.data(), prefix.size(), 1000) == ssize_t(prefix.size()) &&
                        prefix == expected.substr(1000, prefix.size());
    };
    TransferResult r = peer.calls().download("/x", out.fd, 1000, options);
    ASSERT_TRUE(r.ok()) << r.status.message;
    ASSERT_FALSE(settled.empty());
    EXPECT_TRUE(std::is_sorted(settled.begin(), settled.end()));
    EXPECT_EQ(std::adjacent_find(settled.begin(), settled.end()), settled.end()); // each a rise
    EXPECT_GT(settled.front(), 1000u);
    EXPECT_EQ(settled.back(), kSize);
    EXPECT_TRUE(prefixes_held);
}

TEST(SftpHostile, AFileThatChangesWhileItIsReadFailsTheCopyAndLeavesNoHole)
{
    TempDir dir;
    SftpPeer peer(hostile("changed"));
    ASSERT_TRUE(peer.client().ready());
    LocalFile out(dir.file("copy"), O_RDWR | O_CREAT | O_TRUNC);
    TransferResult r = peer.calls().download("/x", out.fd, 0);
    EXPECT_EQ(r.status.code, StatusCode::failure);
    EXPECT_EQ(r.status.message, "the remote file changed while it was read");
    EXPECT_EQ(readFile(dir.file("copy")), "");
    EXPECT_TRUE(peer.client().ready()); // the server's file changed; the session is sound
}

TEST(SftpHostile, StatedLimitsAreHeldUnderOurCapAndAMissingOneIsTheDefault)
{
    constexpr size_t kSize = 700000;
    TempDir dir;
    SftpPeer peer(hostile("limits", kSize));
    ASSERT_TRUE(peer.client().ready()) << peer.end_line;
    EXPECT_EQ(peer.client().readSize(), maxChunk);
    EXPECT_EQ(peer.client().writeSize(), defaultChunk);
    LocalFile out(dir.file("copy"), O_RDWR | O_CREAT | O_TRUNC);
    TransferResult r = peer.calls().download("/x", out.fd, 0);
    ASSERT_TRUE(r.ok()) << r.status.message;
    EXPECT_EQ(readFile(dir.file("copy")), fixturePattern(kSize));
}

TEST(SftpHostile, RepliesInAnyOrderReachTheirOwnRequests)
{
    SftpPeer peer(hostile("reversed"));
    ASSERT_TRUE(peer.client().ready());
    std::vector<std::optional<uint64_t>> sizes(5);
    for (size_t i = 0; i < sizes.size(); i++) {
        ASSERT_TRUE(peer.client().stat(std::string(i + 1, 'p'), [&sizes, i](const Status &s, const Attrs &a) {
            sizes[i] = s.ok() ? a.size.value_or(0) : 0;
        }));
    }
    ASSERT_TRUE(peer.runUntil([&] { return peer.client().outstanding() == 0; }));
    for (size_t i = 0; i < sizes.size(); i++)
        EXPECT_EQ(sizes[i], i + 1);
    EXPECT_TRUE(peer.client().ready());
}

TEST(SftpHostile, TheServersTextIsSanitisedAndNamesKeepTheirBytes)
{
    SftpPeer peer(hostile("escape-text"));
    ASSERT_TRUE(peer.client().ready());
    Status s = peer.calls().attrs([&](auto cb) { return peer.client().stat("/x", cb); }).first;
    EXPECT_EQ(s.code, StatusCode::noSuchFile);
    EXPECT_EQ(s.message, "?]0;owned?no ?[31msuch? file");
    auto [listed, names] = peer.calls().list("/x");
    ASSERT_TRUE(listed.ok());
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].name, "entry");
    EXPECT_EQ(names[0].longName, "-rw entry");
    EXPECT_TRUE(peer.client().ready());
}

} // namespace
