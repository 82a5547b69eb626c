/*
 * The SFTP client against Debian's sftp-server started on a socket pair (no network, no login):
 * every request kind on a temporary tree, 64 MiB both ways with the pipeline full and from an
 * offset, a folder of 5000 entries (its cap, and a cancel after the first batch), names of every
 * awkward kind, symbolic links, times, the server's read-only mode and a denied extension falling
 * back to the plain request.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <set>

#include "support/sftp_peer.h"
#include "support/sshd_server.h"
#include "support/local_files.h"

namespace {

using namespace sshtest;
using namespace ssh::sftp;

class SftpServer : public ::testing::Test {
protected:
    void SetUp() override { start({}); }
    void start(const std::vector<std::string> &options)
    {
        std::vector<std::string> argv{kSftpServer};
        argv.insert(argv.end(), options.begin(), options.end());
        peer_.reset();
        peer_ = std::make_unique<SftpPeer>(argv);
        ASSERT_TRUE(peer_->client().ready()) << peer_->end_line;
    }
    SftpClient &client() { return peer_->client(); }
    SftpCalls &calls() { return peer_->calls(); }
    std::string path(const std::string &name) const { return dir_.file(name); }

    TempDir dir_;
    std::unique_ptr<SftpPeer> peer_;
};

TEST_F(SftpServer, OffersItsExtensionsAndLimits)
{
    EXPECT_TRUE(client().version().posixRename);
    EXPECT_TRUE(client().version().fsync);
    EXPECT_TRUE(client().version().limits);
    // The limits it states, held under our own cap.
    EXPECT_GT(client().readSize(), defaultChunk);
    EXPECT_LE(client().readSize(), maxChunk);
    EXPECT_GT(client().writeSize(), defaultChunk);
    EXPECT_LE(client().writeSize(), maxChunk);
    // An upload that asks for fsync gets it.
    writePatternFile(path("small"), 1000, 4);
    LocalFile in(path("small"), O_RDONLY);
    TransferResult r =
        calls().upload(in.fd, path("copy"), 0, open_flag::write | open_flag::create, {.fsync = true});
    EXPECT_TRUE(r.ok()) << r.status.message;
    EXPECT_EQ(r.bytes, 1000u);
    EXPECT_TRUE(sameContents(path("small"), path("copy")));
}

TEST_F(SftpServer, OpenFlagsReadWriteAndHandleAttributes)
{
    const std::string file = path("f");
    auto [created, h] = calls().open(file, open_flag::write | open_flag::create | open_flag::exclusive,
                                     Attrs{.permissions = 0640});
    ASSERT_TRUE(created.ok()) << created.message;
    EXPECT_TRUE(
        calls().status([&](auto cb) { return client().write(h, 0, ssh::asBytes("hello world"), cb); }).ok());
    EXPECT_TRUE(calls().status([&](auto cb) { return client().write(h, 20, ssh::asBytes("!"), cb); }).ok());
    auto [fstatted, attrs] = calls().attrs([&](auto cb) { return client().fstat(h, cb); });
    ASSERT_TRUE(fstatted.ok());
    EXPECT_EQ(attrs.size, 21u);
    EXPECT_EQ(attrs.permissions.value_or(0) & 07777, 0640u);
    EXPECT_TRUE(
        calls().status([&](auto cb) { return client().fsetstat(h, Attrs{.permissions = 0600}, cb); }).ok());
    EXPECT_TRUE(calls().status([&](auto cb) { return client().fsync(h, cb); }).ok());
    EXPECT_TRUE(calls().status([&](auto cb) { return client().closeHandle(h, cb); }).ok());
    EXPECT_EQ(readFile(file), std::string("hello world") + std::string(9, '\0') + "!");
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);

    // Exclusive creation of an existing file fails; append adds at the end; truncate empties.
    EXPECT_EQ(calls().open(file, open_flag::write | open_flag::create | open_flag::exclusive).first.code,
              StatusCode::failure);
    auto [appending, a] = calls().open(file, open_flag::write | open_flag::append);
    ASSERT_TRUE(appending.ok());
    EXPECT_TRUE(calls().status([&](auto cb) { return client().write(a, 0, ssh::asBytes("+"), cb); }).ok());
    calls().status([&](auto cb) { return client().closeHandle(a, cb); });
    EXPECT_EQ(readFile(file).size(), 22u);
    EXPECT_EQ(readFile(file).back(), '+');

    auto [reading, r] = calls().open(file, open_flag::read);
    ASSERT_TRUE(reading.ok());
    auto got = calls().await<Status, std::string>([&](auto cb) {
        return client().read(r, 6, 5,
                             [cb](const Status &s, ssh::ByteView d) { cb(s, std::string(ssh::asText(d))); });
    });
    ASSERT_TRUE(got);
    EXPECT_EQ(std::get<1>(*got), "world");
    auto at_end = calls().await<Status>(
        [&](auto cb) { return client().read(r, 100, 5, [cb](const Status &s, ssh::ByteView) { cb(s); }); });
    EXPECT_EQ(std::get<0>(*at_end).code, StatusCode::eof);
    calls().status([&](auto cb) { return client().closeHandle(r, cb); });

    auto [truncating, t] = calls().open(file, open_flag::write | open_flag::truncate);
    ASSERT_TRUE(truncating.ok());
    calls().status([&](auto cb) { return client().closeHandle(t, cb); });
    EXPECT_EQ(readFile(file), "");

    auto [missing, none] = calls().open(path("absent"), open_flag::read);
    EXPECT_EQ(missing.code, StatusCode::noSuchFile);
    EXPECT_FALSE(missing.message.empty());
    EXPECT_EQ(client().outstanding(), 0u);
}

TEST_F(SftpServer, FolderRequestsRenameAndPaths)
{
    const std::string sub = path("sub");
    EXPECT_TRUE(
        calls().status([&](auto cb) { return client().mkdir(sub, Attrs{.permissions = 0750}, cb); }).ok());
    EXPECT_EQ(calls().status([&](auto cb) { return client().mkdir(sub, {}, cb); }).code, StatusCode::failure);
    writeFile(sub + "/a", "A");
    writeFile(sub + "/b", "B");

    auto real = calls().await<Status, std::vector<NameEntry>>(
        [&](auto cb) { return client().realpath(sub + "/../sub/./a", cb); });
    ASSERT_TRUE(real && std::get<0>(*real).ok());
    EXPECT_EQ(std::get<1>(*real).at(0).name, sub + "/a");

    // posix-rename replaces the target.
    EXPECT_TRUE(calls().status([&](auto cb) { return client().rename(sub + "/a", sub + "/b", cb); }).ok());
    EXPECT_EQ(readFile(sub + "/b"), "A");
    EXPECT_EQ(calls().attrs([&](auto cb) { return client().stat(sub + "/a", cb); }).first.code,
              StatusCode::noSuchFile);

    EXPECT_EQ(calls().status([&](auto cb) { return client().rmdir(sub, cb); }).code, StatusCode::failure);
    EXPECT_TRUE(calls().status([&](auto cb) { return client().remove(sub + "/b", cb); }).ok());
    EXPECT_EQ(calls().status([&](auto cb) { return client().remove(sub + "/b", cb); }).code,
              StatusCode::noSuchFile);
    EXPECT_TRUE(calls().status([&](auto cb) { return client().rmdir(sub, cb); }).ok());
    EXPECT_NE(access(sub.c_str(), F_OK), 0);

    // A path with a NUL inside would name another file on the server: it is never sent.
    EXPECT_FALSE(client().stat(std::string("a\0b", 3), [](const Status &, const Attrs &) {}));
}

TEST_F(SftpServer, LstatSeesTheLinkStatSeesItsTargetAndTimesComeBack)
{
    writeFile(path("target"), "12345");
    ASSERT_EQ(symlink(path("target").c_str(), path("link").c_str()), 0);
    auto [lstatted, link] = calls().attrs([&](auto cb) { return client().lstat(path("link"), cb); });
    auto [statted, target] = calls().attrs([&](auto cb) { return client().stat(path("link"), cb); });
    ASSERT_TRUE(lstatted.ok() && statted.ok());
    EXPECT_TRUE(S_ISLNK(link.permissions.value_or(0)));
    EXPECT_TRUE(S_ISREG(target.permissions.value_or(0)));
    EXPECT_EQ(target.size, 5u);

    Attrs times{.atime = 1000000000, .mtime = 1234567890};
    EXPECT_TRUE(calls().status([&](auto cb) { return client().setstat(path("target"), times, cb); }).ok());
    auto [again, back] = calls().attrs([&](auto cb) { return client().stat(path("target"), cb); });
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(back.atime, 1000000000u);
    EXPECT_EQ(back.mtime, 1234567890u);
    struct stat st {};
    ASSERT_EQ(stat(path("target").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, 1234567890);
}

TEST_F(SftpServer, SixtyFourMebibytesBothWaysWithThePipelineFullAndFromAnOffset)
{
    constexpr uint64_t kSize = (64u << 20) + 12345; // not a whole number of chunks
    const std::string source = path("source"), remote = path("remote"), back = path("back");
    writePatternFile(source, kSize, 1);

    LocalFile in(source, O_RDONLY);
    size_t most_outstanding = 0;
    std::optional<TransferResult> up;
    auto [opened, h] = calls().open(remote, open_flag::write | open_flag::create | open_flag::truncate);
    ASSERT_TRUE(opened.ok());
    ASSERT_TRUE(upload(
        client(), h, in.fd, 0,
        [&](uint64_t) { most_outstanding = std::max(most_outstanding, client().outstanding()); },
        [&](const TransferResult &r) { up = r; }));
    ASSERT_TRUE(calls().runUntil([&] { return up.has_value(); }, 300000));
    calls().status([&](auto cb) { return client().closeHandle(h, cb); });
    ASSERT_TRUE(up->ok()) << up->status.message;
    EXPECT_EQ(up->bytes, kSize);
    EXPECT_EQ(up->end, kSize);
    // Every write after the first few went out while a full window waited.
    size_t window = TransferOptions{}.bytesInFlight / client().writeSize();
    EXPECT_GE(most_outstanding + 1, window);
    EXPECT_TRUE(sameContents(source, remote));

    LocalFile out(back, O_RDWR | O_CREAT | O_TRUNC);
    TransferResult down = calls().download(remote, out.fd, 0);
    ASSERT_TRUE(down.ok()) << down.status.message;
    EXPECT_EQ(down.bytes, kSize);
    EXPECT_EQ(down.end, kSize);
    EXPECT_TRUE(sameContents(source, back));

    // Resume: a local copy cut short, then the rest from where it ends, both ways.
    constexpr uint64_t kCut = 40000017;
    ASSERT_EQ(ftruncate(out.fd, kCut), 0);
    TransferResult rest = calls().download(remote, out.fd, kCut);
    ASSERT_TRUE(rest.ok());
    EXPECT_EQ(rest.bytes, kSize - kCut);
    EXPECT_TRUE(sameContents(source, back));

    ASSERT_EQ(truncate(remote.c_str(), kCut), 0);
    TransferResult resumed = calls().upload(in.fd, remote, kCut, open_flag::write);
    ASSERT_TRUE(resumed.ok());
    EXPECT_EQ(resumed.bytes, kSize - kCut);
    EXPECT_TRUE(sameContents(source, remote));
}

TEST_F(SftpServer, ACancelledTransferStopsAndTheSessionGoesOn)
{
    constexpr uint64_t kSize = 16u << 20;
    writePatternFile(path("big"), kSize, 5);
    for (bool up : {false, true}) {
        SCOPED_TRACE(up ? "upload" : "download");
        uint64_t seen = 0;
        TransferOptions options;
        options.cancelled = [&] { return seen >= (1u << 20); };
        LocalFile local(path(up ? "big" : "copy"), up ? O_RDONLY : O_RDWR | O_CREAT | O_TRUNC);
        auto [opened, h] = calls().open(path(up ? "remote" : "big"),
                                        up ? open_flag::write | open_flag::create : open_flag::read);
        ASSERT_TRUE(opened.ok());
        auto progress = [&](uint64_t bytes) { seen = bytes; };
        auto got = calls().await<TransferResult>([&](auto cb) {
            return up ? upload(client(), h, local.fd, 0, progress, cb, options)
                      : download(client(), h, local.fd, 0, progress, cb, options);
        });
        ASSERT_TRUE(got);
        const TransferResult &r = std::get<0>(*got);
        EXPECT_TRUE(r.cancelled);
        EXPECT_FALSE(r.ok());
        EXPECT_GE(r.bytes, 1u << 20);
        EXPECT_LT(r.bytes, kSize);
        EXPECT_EQ(client().outstanding(), 0u);
        EXPECT_TRUE(calls().status([&](auto cb) { return client().closeHandle(h, cb); }).ok());
    }
}

TEST_F(SftpServer, AFolderOfFiveThousandEntriesIsListedCompletely)
{
    const std::string many = path("many");
    ASSERT_EQ(mkdir(many.c_str(), 0700), 0);
    std::set<std::string> expected{".", ".."};
    for (int i = 0; i < 5000; i++) {
        std::string name = "entry-" + std::to_string(i);
        writeFile(many + "/" + name, "");
        expected.insert(name);
    }
    size_t progressed = 0;
    auto got = calls().await<Status, std::vector<NameEntry>>([&](auto cb) {
        return listFolder(
            client(), many, [&](size_t n) { progressed = n; }, cb);
    });
    ASSERT_TRUE(got && std::get<0>(*got).ok());
    std::set<std::string> names;
    for (const auto &e : std::get<1>(*got))
        names.insert(e.name);
    EXPECT_EQ(std::get<1>(*got).size(), expected.size());
    EXPECT_EQ(names, expected);
    EXPECT_EQ(progressed, expected.size());
    EXPECT_EQ(client().outstanding(), 0u);

    // The cap counts the folder's entries, "." and ".." aside: one of exactly 5000 is listed
    // whole. A listing past its cap fails, and its handle is closed.
    struct Cap {
        size_t cap;
        bool within;
    };
    for (const auto &[cap, within] : {Cap{5000, true}, Cap{4999, false}, Cap{1000, false}}) {
        SCOPED_TRACE(cap);
        auto capped = calls().await<Status, std::vector<NameEntry>>(
            [&](auto cb) { return listFolder(client(), many, nullptr, cb, cap); });
        ASSERT_TRUE(capped);
        if (within) {
            EXPECT_TRUE(std::get<0>(*capped).ok()) << std::get<0>(*capped).message;
            EXPECT_EQ(std::get<1>(*capped).size(), expected.size());
        } else {
            EXPECT_EQ(std::get<0>(*capped).code, StatusCode::failure);
            EXPECT_EQ(std::get<0>(*capped).message, listingTooLong);
            EXPECT_TRUE(std::get<1>(*capped).empty());
        }
        EXPECT_EQ(client().outstanding(), 0u);
    }

    // A cancel, asked before each READDIR, stops the listing after the batch that raised it, and
    // its handle is closed.
    size_t batches = 0;
    auto cancelled = calls().await<Status, std::vector<NameEntry>>([&](auto cb) {
        return listFolder(
            client(), many, [&](size_t) { batches++; }, cb, maxListing, [&] { return batches > 0; });
    });
    ASSERT_TRUE(cancelled);
    EXPECT_EQ(std::get<0>(*cancelled).code, StatusCode::failure);
    EXPECT_TRUE(std::get<1>(*cancelled).empty());
    EXPECT_EQ(batches, 1u);
    EXPECT_EQ(client().outstanding(), 0u);

    auto missing = calls().list(path("no-such-folder"));
    EXPECT_EQ(missing.first.code, StatusCode::noSuchFile);
}

TEST_F(SftpServer, AwkwardNamesComeBackWithTheirBytesIntact)
{
    const std::vector<std::string> names{
        "with space",
        "it's \"quoted\"",
        "back\\slash",
        "glob*?[]",
        "e\xcc\x81\xcc\x88 combining",
        "\xce\x95\xce\xbb\xce\xbb\xce\xb7\xce\xbd\xce\xb9\xce\xba\xce\xac",
        " leading and trailing ",
        "new\nline",
    };
    const std::string folder = path("names");
    ASSERT_TRUE(calls().status([&](auto cb) { return client().mkdir(folder, {}, cb); }).ok());
    for (const auto &n : names) {
        auto [created, h] = calls().open(folder + "/" + n, open_flag::write | open_flag::create);
        ASSERT_TRUE(created.ok()) << n;
        calls().status([&](auto cb) { return client().write(h, 0, ssh::asBytes(n), cb); });
        calls().status([&](auto cb) { return client().closeHandle(h, cb); });
        EXPECT_EQ(readFile(folder + "/" + n), n);
    }
    auto [listed, entries] = calls().list(folder);
    ASSERT_TRUE(listed.ok());
    std::set<std::string> got;
    for (const auto &e : entries)
        if (e.name != "." && e.name != "..")
            got.insert(e.name);
    EXPECT_EQ(got, std::set<std::string>(names.begin(), names.end()));
    // The long form is display text: the line feed in one name does not survive into it.
    for (const auto &e : entries)
        EXPECT_EQ(e.longName.find('\n'), std::string::npos);
}

TEST_F(SftpServer, NamesAndPathsUpToTheLocalLimitsPassAndLongerPathsAreNotSent)
{
    // The longest name this computer takes is listed like any other.
    const std::string folder = path("limits");
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    const std::string longest(maxName, 'n');
    writeFile(folder + "/" + longest, "");
    auto [listed, entries] = calls().list(folder);
    ASSERT_TRUE(listed.ok()) << listed.message;
    EXPECT_TRUE(
        std::any_of(entries.begin(), entries.end(), [&](const NameEntry &e) { return e.name == longest; }));

    // A path of 4096 bytes goes out and the server answers it (with a refusal of its own); one
    // more byte, and nothing is sent: every kind of request naming it hears our refusal at once.
    std::string atLimit = folder + "/";
    for (bool name = true; atLimit.size() < maxPath; name = !name)
        atLimit += name ? 'x' : '/'; // short components: the server's own limits are not the point
    const Status answered = calls().attrs([&](auto cb) { return client().lstat(atLimit, cb); }).first;
    EXPECT_FALSE(answered.ok());
    EXPECT_NE(answered.message, pathTooLong) << "the server's own answer";
    const std::string over = atLimit + "x";
    auto expectRefused = [&](const Status &s, const char *request) {
        EXPECT_EQ(s.code, StatusCode::failure) << request;
        EXPECT_EQ(s.message, pathTooLong) << request;
    };
    auto send = [&](const std::function<bool()> &request) {
        EXPECT_TRUE(request());
        EXPECT_EQ(client().outstanding(), 0u);
    };
    Status answer;
    send([&] { return client().lstat(over, [&](const Status &s, const Attrs &) { answer = s; }); });
    expectRefused(answer, "lstat");
    send([&] {
        return client().open(over, open_flag::read, {}, [&](const Status &s, const Handle &) { answer = s; });
    });
    expectRefused(answer, "open");
    send([&] { return client().opendir(over, [&](const Status &s, const Handle &) { answer = s; }); });
    expectRefused(answer, "opendir");
    send([&] {
        return client().realpath(over, [&](const Status &s, std::vector<NameEntry> &) { answer = s; });
    });
    expectRefused(answer, "realpath");
    send([&] { return client().rename(folder, over, [&](const Status &s) { answer = s; }); });
    expectRefused(answer, "rename");
    // The session goes on.
    EXPECT_EQ(calls().status([&](auto cb) { return client().rmdir(path("no-such"), cb); }).code,
              StatusCode::noSuchFile);
}

TEST_F(SftpServer, ReadOnlyServerRefusesWritesAndServesReads)
{
    start({"-R"});
    writeFile(path("kept"), "kept");
    auto [refused, h] = calls().open(path("new"), open_flag::write | open_flag::create);
    EXPECT_EQ(refused.code, StatusCode::permissionDenied);
    EXPECT_EQ(calls().status([&](auto cb) { return client().mkdir(path("d"), {}, cb); }).code,
              StatusCode::permissionDenied);
    EXPECT_EQ(calls().status([&](auto cb) { return client().remove(path("kept"), cb); }).code,
              StatusCode::permissionDenied);
    LocalFile out(path("copy"), O_RDWR | O_CREAT | O_TRUNC);
    EXPECT_TRUE(calls().download(path("kept"), out.fd, 0).ok());
    EXPECT_EQ(readFile(path("copy")), "kept");
    EXPECT_TRUE(client().ready());
}

TEST_F(SftpServer, DeniedExtensionsFallBackToThePlainRequestsAndDefaults)
{
    start({"-P", "posix-rename,limits,fsync"});
    EXPECT_FALSE(client().version().posixRename);
    EXPECT_FALSE(client().version().limits);
    EXPECT_EQ(client().readSize(), defaultChunk);
    EXPECT_EQ(client().writeSize(), defaultChunk);
    writeFile(path("a"), "A");
    writeFile(path("b"), "B");
    // The plain RENAME does not replace a target, and moves a file where none is.
    EXPECT_EQ(calls().status([&](auto cb) { return client().rename(path("a"), path("b"), cb); }).code,
              StatusCode::failure);
    EXPECT_TRUE(calls().status([&](auto cb) { return client().rename(path("a"), path("c"), cb); }).ok());
    EXPECT_EQ(readFile(path("c")), "A");
    auto [opened, h] = calls().open(path("c"), open_flag::read);
    ASSERT_TRUE(opened.ok());
    EXPECT_FALSE(client().fsync(h, [](const Status &) {}));
    // Transfers run at the default size.
    writePatternFile(path("big"), 300000, 2);
    LocalFile out(path("big-copy"), O_RDWR | O_CREAT | O_TRUNC);
    EXPECT_TRUE(calls().download(path("big"), out.fd, 0).ok());
    EXPECT_TRUE(sameContents(path("big"), path("big-copy")));
    // An upload that asks for fsync completes without it.
    LocalFile in(path("big"), O_RDONLY);
    EXPECT_TRUE(
        calls().upload(in.fd, path("up"), 0, open_flag::write | open_flag::create, {.fsync = true}).ok());
    EXPECT_TRUE(sameContents(path("big"), path("up")));
}

TEST_F(SftpServer, ClosingTheSessionAnswersOutstandingRequestsAndEndsTheServer)
{
    std::optional<Status> answer;
    ASSERT_TRUE(client().stat(path("."), [&](const Status &s, const Attrs &) { answer = s; }));
    client().close();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->code, StatusCode::connectionLost);
    EXPECT_EQ(peer_->ended, SftpError::byApplication);
    EXPECT_FALSE(client().stat(path("."), [](const Status &, const Attrs &) {}));
    EXPECT_EQ(peer_->waitExit(10000), 0);
}

} // namespace
