/*
 * HostKeyTrustStore on real folders: review classification against the file, apply with its
 * approvals, snapshot check and line format, restore and its refusal after a later change, the
 * 10 MB limit at its boundary, the safety refusals (links, foreign owner, group-writable folder),
 * the lock held by another process, and a failed write that keeps the file and no staging file.
 */
#include "kit/trust/host_key_trust_store.h"

#include "../shared/flock_holder.h"
#include "kit_test_support.h"
#include "tidewell/internal/memory.h"
#include "tidewell/internal/storage.h"

#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kit;
using kit_test::namesIn;
using kit_test::profileErrorOf;
using kit_test::readFile;
using kit_test::TemporaryFolder;
using kit_test::writeFile;
using Status = HostKeyTrustReview::Status;
namespace fs = std::filesystem;

namespace {

const std::string unsafe = "Unable to access host-key trust safely. Check permissions and review again.";
const std::string busy = "Host-key trust is busy. Wait for the other operation, then review again.";
const std::string notApproved = "Verify the fingerprints and explicitly approve importing new trust first.";
const std::string changed = "Host-key trust changed after review. Cancel and review the file again; "
                            "nothing was imported.";
const std::string undoRefused = "Unable to undo trust import after later trust changes. Current trust "
                                "has been preserved.";

ImportedHostKey key(std::string host, std::string cache, std::string type = "ssh-ed25519", int port = 22)
{
    return {std::move(host), port, std::move(type), std::move(cache), {}};
}

uid_t nobody() { return ::getpwnam("nobody")->pw_uid; }

class HostKeyTrustStoreTest : public ::testing::Test {
protected:
    fs::path root() const { return folder_ / "storage"; }
    fs::path trust() const { return root() / "sshhostkeys"; }
    fs::path lock() const { return root() / "sshhostkeys.lock"; }
    HostKeyTrustStore store() const { return HostKeyTrustStore(root()); }

    void makeRoot(const std::string &trustContents)
    {
        fs::create_directories(root());
        ::chmod(root().c_str(), 0700);
        writeFile(trust(), trustContents);
    }

    TemporaryFolder folder_;
};

} // namespace

TEST_F(HostKeyTrustStoreTest, FirstReviewMakesTheFolderAndLockFile)
{
    HostKeyTrustStore nested(root() / "a" / "b");
    HostKeyTrustReview review = nested.review({key("h1", "0x1"), key("h2", "0x2")});
    EXPECT_EQ(review.snapshot, std::nullopt);
    ASSERT_EQ(review.rows.size(), 2u);
    EXPECT_EQ(review.rows[0].status, Status::newKey);
    EXPECT_EQ(review.rows[1].id(), "ssh-ed25519@22:h2");
    struct stat st;
    ASSERT_EQ(::stat((root() / "a" / "b").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_EQ(namesIn(root() / "a" / "b"), std::vector<std::string>{"sshhostkeys.lock"});
}

TEST_F(HostKeyTrustStoreTest, ReviewClassifiesAgainstTheFileOnly)
{
    makeRoot("ssh-ed25519@22:same 0xa\n"
             "ssh-ed25519@22:same 0xa\n"
             "ssh-ed25519@22:mixed 0xa\n"
             "ssh-ed25519@22:mixed 0xb\n"
             "ssh-ed25519@22:other 0xc\n"
             "no-space-line\n"
             "ssh-ed25519@22:h\xC3\xA9 0xd\n" // a non-ASCII identity names nothing
             "rsa2@2222:same 0xe");
    auto review =
        store().review({key("same", "0xa"), key("mixed", "0xa"), key("other", "0xa"), key("hé", "0xd"),
                        key("same", "0xe", "rsa2", 2222), key("same", "0xa", "ssh-ed25519", 23),
                        key("new", "0x1"), key("new", "0x1")});
    std::vector<Status> statuses;
    for (const auto &row : review.rows)
        statuses.push_back(row.status);
    EXPECT_EQ(statuses,
              (std::vector<Status>{Status::identical, Status::conflict, Status::conflict, Status::newKey,
                                   Status::identical, Status::newKey, Status::newKey, Status::newKey}));
    EXPECT_EQ(review.snapshot, readFile(trust()));
    EXPECT_EQ(rawValue(Status::conflict), "Existing key kept");
    EXPECT_EQ(enumFromRaw<Status>(std::string_view("Already trusted")), Status::identical);
    EXPECT_EQ(enumFromRaw<Status>(std::string_view("already trusted")), std::nullopt);
}

TEST_F(HostKeyTrustStoreTest, ApplyNeedsApprovalNewKeysAndTheSeparateDSAApproval)
{
    makeRoot("ssh-ed25519@22:known 0xa\n");
    auto nothingNew = store().review({key("known", "0xa"), key("known", "0xb")});
    EXPECT_EQ(profileErrorOf([&] { store().apply(nothingNew, true, true); }), notApproved);
    auto withDSA = store().review({key("new", "0x1"), key("old", "0x1,0x2,0x3,0x4", "dss")});
    EXPECT_EQ(profileErrorOf([&] { store().apply(withDSA, false, true); }), notApproved);
    EXPECT_EQ(profileErrorOf([&] { store().apply(withDSA, true, false); }),
              "Explicitly approve adding the legacy DSA keys in this review.");
    EXPECT_EQ(readFile(trust()), "ssh-ed25519@22:known 0xa\n");
    store().apply(withDSA, true, true);
    EXPECT_EQ(readFile(trust()), "ssh-ed25519@22:known 0xa\n"
                                 "ssh-ed25519@22:new 0x1\n"
                                 "dss@22:old 0x1,0x2,0x3,0x4\n");
}

TEST_F(HostKeyTrustStoreTest, ApplyAppendsNewLinesAfterALineFeedAndOnlyThem)
{
    makeRoot("ssh-ed25519@22:known 0xa"); // no final line feed
    auto review = store().review({key("known", "0xb"), key("fresh", "0x1"),
                                  key("::1", "nistp256,0x1,0x2", "ecdsa-sha2-nistp256", 65535)});
    HostKeyTrustChange change = store().apply(review, true, false);
    const std::string expected = "ssh-ed25519@22:known 0xa\n"
                                 "ssh-ed25519@22:fresh 0x1\n"
                                 "ecdsa-sha2-nistp256@65535:::1 nistp256,0x1,0x2\n";
    EXPECT_EQ(readFile(trust()), expected);
    EXPECT_EQ(change, (HostKeyTrustChange{"ssh-ed25519@22:known 0xa", expected}));
    struct stat st;
    ASSERT_EQ(::stat(trust().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(namesIn(root()), (std::vector<std::string>{"sshhostkeys", "sshhostkeys.lock"}));
}

TEST_F(HostKeyTrustStoreTest, ApplyRefusesWhenTheFileChangedSinceTheReview)
{
    const std::vector<std::pair<std::string, std::function<void()>>> changes = {
        {"appended", [&] { writeFile(trust(), "ssh-ed25519@22:known 0xa\nrsa2@22:x 0x3,0x5\n"); }},
        {"emptied", [&] { writeFile(trust(), ""); }},
        {"removed", [&] { fs::remove(trust()); }},
    };
    for (const auto &[what, change] : changes) {
        makeRoot("ssh-ed25519@22:known 0xa\n");
        auto review = store().review({key("new", "0x1")});
        change();
        auto before = fs::exists(trust()) ? std::optional(readFile(trust())) : std::nullopt;
        EXPECT_EQ(profileErrorOf([&] { store().apply(review, true, false); }), changed) << what;
        auto after = fs::exists(trust()) ? std::optional(readFile(trust())) : std::nullopt;
        EXPECT_EQ(after, before) << what;
    }
    // An absent file that appeared, even empty, is a change too.
    fs::remove(trust());
    auto review = store().review({key("new", "0x1")});
    writeFile(trust(), "");
    EXPECT_EQ(profileErrorOf([&] { store().apply(review, true, false); }), changed);
}

TEST_F(HostKeyTrustStoreTest, ApplyRefusesTextThatWouldForgeALine)
{
    makeRoot("");
    const ImportedHostKey forged[] = {
        key("host.example", "0x1 \nssh-ed25519@22:victim 0x2"),
        key("host.example", "0x1\r"),
        key("host.example", "0x1 0x2"),
        key("evil victim", "0x1"),
        key("evil\nssh-ed25519@22:victim", "0x1"),
        key("", "0x1"),
        key("[::1]", "0x1"),
        key("host.example", "0x1", "rsa2 x"),
        key("host.example", "0x1", "rsa2@22:victim"),
        key("host.example", "0x1", ""),
    };
    for (const ImportedHostKey &k : forged) {
        auto review = store().review({k});
        EXPECT_EQ(profileErrorOf([&] { store().apply(review, true, true); }),
                  "Unsupported host-key identity or key data.")
            << k.line();
    }
    EXPECT_EQ(readFile(trust()), "");
}

TEST_F(HostKeyTrustStoreTest, RestoreUndoesAndRedoes)
{
    struct Case {
        const char *what;
        std::optional<std::string> start;
    };
    for (const Case &c :
         {Case{"no file", std::nullopt}, Case{"empty file", ""}, Case{"some keys", "rsa2@22:a 0x3,0x5\n"}}) {
        fs::remove_all(root());
        fs::create_directories(root());
        if (c.start)
            writeFile(trust(), *c.start);
        auto change = store().apply(store().review({key("new", "0x1")}), true, false);
        EXPECT_EQ(change.before, c.start) << c.what;
        auto undone = store().restore(change);
        EXPECT_EQ(undone, (HostKeyTrustChange{change.after, change.before})) << c.what;
        if (c.start) {
            EXPECT_EQ(readFile(trust()), *c.start) << c.what;
        } else {
            EXPECT_FALSE(fs::exists(trust())) << c.what;
        }
        store().restore(undone);
        EXPECT_EQ(readFile(trust()), *change.after) << c.what;
    }
}

TEST_F(HostKeyTrustStoreTest, RestoreAfterALaterChangeIsRefusedAndKeepsTheFile)
{
    makeRoot("");
    auto change = store().apply(store().review({key("new", "0x1")}), true, false);
    const std::string later = *change.after + "rsa2@22:helper 0x3,0x5\n"; // a helper stored a key
    writeFile(trust(), later);
    EXPECT_EQ(profileErrorOf([&] { store().restore(change); }), undoRefused);
    EXPECT_EQ(readFile(trust()), later);
    fs::remove(trust());
    EXPECT_EQ(profileErrorOf([&] { store().restore(change); }), undoRefused);
    EXPECT_FALSE(fs::exists(trust()));
}

TEST_F(HostKeyTrustStoreTest, TenMegabyteLimitOnReadingAndWriting)
{
    const std::size_t limit = HostKeyTrustStore::maximumFileBytes;
    std::string full(limit - 1, 'x');
    full += '\n';
    makeRoot(full);
    auto review = store().review({key("h", "0x1")});
    EXPECT_EQ(review.snapshot->size(), limit);
    EXPECT_EQ(profileErrorOf([&] { store().apply(review, true, false); }),
              "The combined trust file exceeds 10 MB; nothing was imported.");
    EXPECT_EQ(readFile(trust()).size(), limit);

    writeFile(trust(), full + "y");
    EXPECT_EQ(profileErrorOf([&] { store().review({key("h", "0x1")}); }), unsafe);

    // Exactly at the limit after the addition is still written.
    const std::string line = key("h", "0x1").line();
    writeFile(trust(), std::string(limit - line.size() - 1, 'x') + "\n");
    auto fits = store().review({key("h", "0x1")});
    store().apply(fits, true, false);
    EXPECT_EQ(readFile(trust()).size(), limit);
}

TEST_F(HostKeyTrustStoreTest, UnsafeFilesAndFoldersAreRefused)
{
    const std::vector<std::pair<std::string, std::function<void()>>> setups = {
        {"trust file is a symbolic link",
         [&] {
             writeFile(folder_ / "elsewhere", "");
             fs::remove(trust());
             fs::create_symlink(folder_ / "elsewhere", trust());
         }},
        {"trust file has a second link", [&] { fs::create_hard_link(trust(), folder_ / "second"); }},
        {"trust file belongs to another user", [&] { ASSERT_EQ(::chown(trust().c_str(), nobody(), -1), 0); }},
        {"trust file is a folder",
         [&] {
             fs::remove(trust());
             fs::create_directory(trust());
         }},
        {"lock file is a symbolic link",
         [&] {
             fs::remove(lock());
             fs::create_symlink(folder_ / "elsewhere", lock());
         }},
        {"lock file has a second link",
         [&] {
             writeFile(lock(), "");
             fs::create_hard_link(lock(), folder_ / "second-lock");
         }},
        {"lock file belongs to another user",
         [&] {
             writeFile(lock(), "");
             ASSERT_EQ(::chown(lock().c_str(), nobody(), -1), 0);
         }},
        {"folder is group-writable", [&] { ::chmod(root().c_str(), 0770); }},
        {"folder is writable by others", [&] { ::chmod(root().c_str(), 0703); }},
        {"folder belongs to another user", [&] { ASSERT_EQ(::chown(root().c_str(), nobody(), -1), 0); }},
        // The mask keeps the group bits clear, so only the ACL entry shows the grant.
        {"folder grants a user write behind a mask",
         [&] {
             const std::string command = "setfacl -m u:nobody:rwx,m::rx '" + root().string() + "'";
             ASSERT_EQ(std::system(command.c_str()), 0);
         }},
        {"folder is a symbolic link",
         [&] {
             fs::rename(root(), folder_ / "real");
             fs::create_directory_symlink(folder_ / "real", root());
         }},
    };
    for (const auto &[what, setup] : setups) {
        fs::remove_all(folder_.path());
        fs::create_directories(folder_.path());
        makeRoot("ssh-ed25519@22:known 0xa\n");
        auto review = store().review({key("new", "0x1")});
        auto change = store().apply(review, true, false);
        setup();
        EXPECT_EQ(profileErrorOf([&] { store().review({key("new", "0x1")}); }), unsafe) << what;
        EXPECT_EQ(profileErrorOf([&] { store().apply(review, true, false); }), unsafe) << what;
        EXPECT_EQ(profileErrorOf([&] { store().restore(change); }), unsafe) << what;
    }
}

TEST_F(HostKeyTrustStoreTest, ALockHeldByAHelperMakesEveryOperationBusy)
{
    makeRoot("");
    auto review = store().review({key("new", "0x1")});
    auto change = store().apply(review, true, false);
    const std::string written = readFile(trust());
    {
        test_support::FlockHolder helper(lock());
        EXPECT_EQ(profileErrorOf([&] { store().review({key("new", "0x1")}); }), busy);
        // Approval is checked before the lock is asked for.
        EXPECT_EQ(profileErrorOf([&] { store().apply(HostKeyTrustReview{}, true, false); }), notApproved);
        EXPECT_EQ(profileErrorOf([&] { store().apply(review, true, false); }), busy);
        EXPECT_EQ(profileErrorOf([&] { store().restore(change); }), busy);
    }
    EXPECT_EQ(readFile(trust()), written);
    store().restore(change); // released with the helper
    EXPECT_EQ(readFile(trust()), "");
}

TEST_F(HostKeyTrustStoreTest, AFailedWriteKeepsTheFileAndLeavesNoStagingFile)
{
    makeRoot("ssh-ed25519@22:known 0xa\n");
    auto review = store().review({key("new", "0x1")});
    {
        kit_test::FileSizeLimit limit(8);
        EXPECT_EQ(profileErrorOf([&] { store().apply(review, true, false); }), unsafe);
    }
    EXPECT_EQ(readFile(trust()), "ssh-ed25519@22:known 0xa\n");
    EXPECT_EQ(namesIn(root()), (std::vector<std::string>{"sshhostkeys", "sshhostkeys.lock"}));
}

TEST_F(HostKeyTrustStoreTest, TheHelpersReadAndExtendWhatTheStoreWrote)
{
    kit_test::StorageRoot helperRoot(root());
    makeRoot("rsa2@22:old 0x3,0x5");
    auto change = store().apply(
        store().review({key("fresh.example", "0x1,0x2"), key("::1", "0x3,0x4", "ssh-ed25519", 2222)}), true,
        false);
    EXPECT_EQ(check_stored_host_key("fresh.example", 22, "ssh-ed25519", "0x1,0x2"), HOSTKEY_MATCH);
    EXPECT_EQ(check_stored_host_key("::1", 2222, "ssh-ed25519", "0x3,0x4"), HOSTKEY_MATCH);
    EXPECT_EQ(check_stored_host_key("old", 22, "rsa2", "0x3,0x5"), HOSTKEY_MATCH);
    // A helper stores a key under the same lock file; the import can no longer be undone.
    char *message = store_host_key("later.example", 22, "rsa2", "0x3,0x7");
    EXPECT_EQ(message, nullptr);
    sfree(message);
    EXPECT_EQ(profileErrorOf([&] { store().restore(change); }), undoRefused);
    EXPECT_EQ(store().review({key("later.example", "0x3,0x7", "rsa2")}).rows[0].status, Status::identical);
}

TEST(ImportedHostKey, DerivedTexts)
{
    ImportedHostKey k{"::1", 2222, "ecdsa-sha2-nistp384", "nistp384,0x1,0x2", {1, 2, 3}};
    EXPECT_EQ(k.id(), "ecdsa-sha2-nistp384@2222:::1");
    EXPECT_EQ(k.line(), "ecdsa-sha2-nistp384@2222:::1 nistp384,0x1,0x2\n");
    EXPECT_EQ(k.displayType(), "ECDSA P-384");
    EXPECT_FALSE(k.usesLegacyDSA());
    // printf '\x01\x02\x03' | sha256sum, in Base64 without padding.
    EXPECT_EQ(k.fingerprint(), "SHA256:A5BYxvLAy0ksUzsKTRTvd8wPeKvMztUofYShogEc+4E");
    k.type = "dss";
    EXPECT_EQ(k.displayType(), "DSA (legacy)");
    EXPECT_TRUE(k.usesLegacyDSA());
    k.type = "ssh-unknown";
    EXPECT_EQ(k.displayType(), "ssh-unknown");
}
