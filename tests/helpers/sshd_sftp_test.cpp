/*
 * The SFTP client through an SSH session channel: OpenSSH sshd on 127.0.0.1 with internal-sftp,
 * after a real key login, driven by the library's own loop through ChannelStream. Files both
 * ways byte-identical with the channel's windows as the flow control, a listing, requests
 * answered out of the window, and the end of the channel ending the session.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <memory>
#include <set>

#include "ssh/sftp/channel_stream.h"
#include "support/local_files.h"
#include "support/sftp_peer.h"
#include "support/shared_sshd_test.h"
#include "support/sshd_server.h"
#include "support/test_client.h"

namespace {

using namespace sshtest;
using namespace ssh::sftp;

class SshdSftp : public SharedSshdLoginTest {
protected:
    static void SetUpTestSuite() { server_ = new SshdServer({}, "Subsystem sftp internal-sftp\n"); }

    void SetUp() override
    {
        SharedSshdLoginTest::SetUp();
        if (HasFatalFailure())
            return;
        sftp_ = std::make_unique<SftpClient>(
            SftpClient::Callbacks{nullptr, [this](SftpError e, const std::string &line) {
                                      ended_ = e;
                                      end_line_ = line;
                                  }});
        stream_ = std::make_unique<ChannelStream>(client_->connection(), *sftp_);
        client_->pollGroup().add(stream_.get());
        calls_ =
            std::make_unique<SftpCalls>(*sftp_, [this](const std::function<bool()> &pred, int timeout_ms) {
                return client_->runUntil(pred, timeout_ms);
            });
        ASSERT_TRUE(calls_->runUntil([&] { return sftp_->ready() || sftp_->ended(); }, 30000)) << end_line_;
        ASSERT_TRUE(sftp_->ready()) << end_line_;
    }

    void TearDown() override
    {
        if (client_ && stream_)
            client_->pollGroup().remove(stream_.get());
    }

    TempDir dir_;
    std::unique_ptr<SftpClient> sftp_;
    std::unique_ptr<ChannelStream> stream_;
    std::unique_ptr<SftpCalls> calls_;
    std::optional<SftpError> ended_;
    std::string end_line_;
};

TEST_F(SshdSftp, FilesBothWaysAndAListingThroughTheChannel)
{
    constexpr uint64_t kSize = (16u << 20) + 777;
    const std::string source = dir_.file("source"), remote = dir_.file("remote"), back = dir_.file("back");
    writePatternFile(source, kSize, 3);
    EXPECT_TRUE(sftp_->version().limits);

    LocalFile in(source, O_RDONLY);
    TransferResult up =
        calls_->upload(in.fd, remote, 0, open_flag::write | open_flag::create | open_flag::truncate);
    ASSERT_TRUE(up.ok()) << up.status.message << " " << end_line_;
    EXPECT_EQ(up.bytes, kSize);
    EXPECT_TRUE(sameContents(source, remote));

    LocalFile out(back, O_RDWR | O_CREAT | O_TRUNC);
    TransferResult down = calls_->download(remote, out.fd, 0);
    ASSERT_TRUE(down.ok()) << down.status.message << " " << end_line_;
    EXPECT_EQ(down.bytes, kSize);
    EXPECT_TRUE(sameContents(source, back));

    auto [listed, entries] = calls_->list(dir_.path());
    ASSERT_TRUE(listed.ok());
    std::set<std::string> names;
    for (const auto &e : entries)
        names.insert(e.name);
    EXPECT_EQ(names, (std::set<std::string>{".", "..", "source", "remote", "back"}));

    auto [statted, attrs] = calls_->attrs([&](auto cb) { return sftp_->stat(remote, cb); });
    ASSERT_TRUE(statted.ok());
    EXPECT_EQ(attrs.size, kSize);
}

TEST_F(SshdSftp, ManyRequestsAtOnceAreEachAnsweredByItsOwnId)
{
    for (int i = 0; i < 40; i++)
        writeFile(dir_.file("f" + std::to_string(i)), std::string(i, 'x'));
    std::map<int, std::optional<uint64_t>> sizes;
    for (int i = 0; i < 40; i++) {
        ASSERT_TRUE(
            sftp_->stat(dir_.file("f" + std::to_string(i)), [&sizes, i](const Status &s, const Attrs &a) {
                sizes[i] = s.ok() ? a.size : std::nullopt;
            }));
    }
    EXPECT_EQ(sftp_->outstanding(), 40u);
    ASSERT_TRUE(calls_->runUntil([&] { return sizes.size() == 40; }));
    for (int i = 0; i < 40; i++)
        EXPECT_EQ(sizes[i], static_cast<uint64_t>(i));
    // The window is bounded: the request past it is not sent.
    while (sftp_->room() > 0)
        ASSERT_TRUE(sftp_->stat("/", [](const Status &, const Attrs &) {}));
    EXPECT_FALSE(sftp_->stat("/", [](const Status &, const Attrs &) {}));
    ASSERT_TRUE(calls_->runUntil([&] { return sftp_->outstanding() == 0; }));
}

TEST_F(SshdSftp, ClosingTheChannelEndsTheSessionAndTheSessionClosesTheChannel)
{
    std::optional<Status> answer;
    ASSERT_TRUE(sftp_->stat("/", [&](const Status &s, const Attrs &) { answer = s; }));
    sftp_->close();
    EXPECT_EQ(answer->code, StatusCode::connectionLost);
    ASSERT_TRUE(calls_->runUntil([&] { return stream_->channel().closed(); }, 30000));
    EXPECT_EQ(ended_, SftpError::byApplication);
    // The connection itself lives on.
    EXPECT_TRUE(client_->exec("echo still here").value_or("") == "still here\n");
}

} // namespace
