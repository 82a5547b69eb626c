/*
 * The host-key trust file: lookup (match, absent, different), store and replace with the line
 * order it leaves, the lock (held by another process, or a lock file that is a link, a folder,
 * hard-linked or foreign), the rewrite file's handling, refused identities, and python3 reading
 * the result independently.
 */
#include "storage/host_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/wait.h>

#include "../../shared/flock_holder.h"
#include "storage_fixture.h"

namespace storage_test {
namespace {

constexpr char lock_refused[] = "Unable to lock host-key trust; key was not stored.";

using LockHolder = test_support::FlockHolder;

class HostKeys : public StorageTest {
protected:
    fs::path trust() const { return root_ / "sshhostkeys"; }
    fs::path lock() const { return root_ / "sshhostkeys.lock"; }

    /* The message of a store, or "" on success. */
    static std::string store(const char *host, int port, const char *type, const char *key)
    {
        char *message = store_host_key(host, port, type, key);
        std::string result = message ? message : "";
        sfree(message);
        return result;
    }
};

TEST_F(HostKeys, LookupAnswersMatchAbsentOrDifferent)
{
    EXPECT_EQ(check_stored_host_key("h", 22, "rsa2", "k"), HOSTKEY_ABSENT);
    ASSERT_EQ(store("h", 22, "rsa2", "0x1,0x2"), "");
    EXPECT_EQ(check_stored_host_key("h", 22, "rsa2", "0x1,0x2"), HOSTKEY_MATCH);
    EXPECT_EQ(check_stored_host_key("h", 22, "rsa2", "0x1,0x3"), HOSTKEY_DIFFERENT);
    EXPECT_EQ(check_stored_host_key("h", 2222, "rsa2", "0x1,0x2"), HOSTKEY_ABSENT);
    EXPECT_EQ(check_stored_host_key("h", 22, "ssh-ed25519", "0x1,0x2"), HOSTKEY_ABSENT);
    EXPECT_EQ(check_stored_host_key("", 22, "rsa2", "0x1,0x2"), HOSTKEY_ABSENT);
    EXPECT_TRUE(have_ssh_host_key("h", 22, "rsa2"));
    EXPECT_FALSE(have_ssh_host_key("h", 23, "rsa2"));
    EXPECT_EQ(permissions(root_), 0700u);
    EXPECT_EQ(permissions(trust()), 0600u);
    EXPECT_EQ(permissions(lock()), 0600u);
    EXPECT_EQ(readFile(lock()), "");
}

TEST_F(HostKeys, LookupReadsLinesAsTheyStand)
{
    writeFile(trust(), "rsa2@22:host.example long\n"
                       "rsa2@22:h first\n"
                       "rsa2@22:h second\n"
                       "dss@22:cr key\r\n"
                       "ssh-ed25519@22:last nofeed");
    EXPECT_EQ(check_stored_host_key("host", 22, "rsa2", "long"), HOSTKEY_ABSENT);
    EXPECT_EQ(check_stored_host_key("h", 22, "rsa2", "second"), HOSTKEY_DIFFERENT);
    EXPECT_EQ(check_stored_host_key("h", 22, "rsa2", "first"), HOSTKEY_MATCH);
    EXPECT_EQ(check_stored_host_key("cr", 22, "dss", "key"), HOSTKEY_DIFFERENT);
    EXPECT_EQ(check_stored_host_key("cr", 22, "dss", "key\r"), HOSTKEY_MATCH);
    EXPECT_EQ(check_stored_host_key("last", 22, "ssh-ed25519", "nofeed"), HOSTKEY_MATCH);
}

// A NUL byte once joined the next line on to a line's start: these two lines read as a trusted
// "rsa2@22:host.example k" that the file does not hold.
TEST_F(HostKeys, LinesCutByANulStayApart)
{
    writeFile(trust(), std::string("rsa2@22:host.exa\0\nmple k\n", 25));
    EXPECT_EQ(check_stored_host_key("host.example", 22, "rsa2", "k"), HOSTKEY_ABSENT);
}

TEST_F(HostKeys, StoreReplacesTheIdentityAndAppendsIt)
{
    writeFile(trust(), "rsa2@22:a ka\n"
                       "rsa2@22:b kb1\n"
                       "rsa2@22:b kb2\n"
                       "rsa2@22:c kc");
    ASSERT_EQ(store("b", 22, "rsa2", "kb3"), "");
    EXPECT_EQ(readFile(trust()), "rsa2@22:a ka\n"
                                 "rsa2@22:c kc\n"
                                 "rsa2@22:b kb3\n");
    ASSERT_EQ(store("d", 0, "ecdsa-sha2-nistp256", "kd"), "");
    ASSERT_EQ(store("a", 65535, "rsa2", "ka2"), "");
    EXPECT_EQ(readFile(trust()), "rsa2@22:a ka\n"
                                 "rsa2@22:c kc\n"
                                 "rsa2@22:b kb3\n"
                                 "ecdsa-sha2-nistp256@0:d kd\n"
                                 "rsa2@65535:a ka2\n");
    EXPECT_FALSE(fs::exists(root_ / "sshhostkeys.tmp"));
}

TEST_F(HostKeys, OverrideMovesTrustRewriteAndLockFiles)
{
    const fs::path keys = tmp_ / "other" / "keys";
    fs::create_directories(keys.parent_path());
    setenv("MORVASSHHOSTKEYS", keys.c_str(), 1);
    ASSERT_EQ(store("h", 22, "rsa2", "k"), "");
    EXPECT_EQ(readFile(keys), "rsa2@22:h k\n");
    EXPECT_TRUE(fs::exists(tmp_ / "other" / "keys.lock"));
    EXPECT_FALSE(fs::exists(root_));
    /* The rewrite file is "keys.tmp" beside it: a stale one is cleared under the lock. */
    writeFile(tmp_ / "other" / "keys.tmp", "stale");
    ASSERT_EQ(store("h", 23, "rsa2", "k"), "");
    EXPECT_FALSE(fs::exists(tmp_ / "other" / "keys.tmp"));
    EXPECT_EQ(readFile(keys), "rsa2@22:h k\nrsa2@23:h k\n");
}

TEST_F(HostKeys, LockHeldByAnotherProcessRefusesAtOnce)
{
    ASSERT_EQ(store("h", 22, "rsa2", "old"), "");
    {
        LockHolder holder(lock());
        EXPECT_EQ(store("h", 22, "rsa2", "new"), lock_refused);
        EXPECT_EQ(readFile(trust()), "rsa2@22:h old\n");
    }
    EXPECT_EQ(store("h", 22, "rsa2", "new"), "");
    EXPECT_EQ(readFile(trust()), "rsa2@22:h new\n");
}

TEST_F(HostKeys, UnsafeLockFilesAreRefused)
{
    const struct {
        const char *what;
        void (*make)(const fs::path &lock, const fs::path &outside);
    } cases[] = {
        {"symbolic link", [](const fs::path &l, const fs::path &o) { fs::create_symlink(o, l); }},
        {"dangling link",
         [](const fs::path &l, const fs::path &o) { fs::create_symlink(o.string() + ".none", l); }},
        {"folder", [](const fs::path &l, const fs::path &) { fs::create_directory(l); }},
        {"two links", [](const fs::path &l, const fs::path &o) { fs::create_hard_link(o, l); }},
        {"other owner",
         [](const fs::path &l, const fs::path &) {
             writeFile(l, "");
             giveAway(l);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(root_);
        writeFile(trust(), "rsa2@22:h old\n");
        const fs::path outside = tmp_ / "outside";
        writeFile(outside, "");
        c.make(lock(), outside);
        EXPECT_EQ(store("h", 22, "rsa2", "new"), lock_refused);
        EXPECT_EQ(readFile(trust()), "rsa2@22:h old\n");
        EXPECT_FALSE(fs::exists(outside.string() + ".none"));
        EXPECT_FALSE(fs::exists(root_ / "sshhostkeys.tmp"));
        fs::remove(outside);
    }
}

TEST_F(HostKeys, FailedRewriteLeavesTheTrustFileWhole)
{
    std::string before;
    for (int i = 0; i < 40; i++)
        before += "rsa2@" + std::to_string(i) + ":h " + std::string(40, 'k') + "\n";
    writeFile(trust(), before);
    const fs::path report = tmp_ / "report";
    const int stored = withFileSizeLimit(1000, report, [] {
        char *message = store_host_key("new", 22, "rsa2", "k");
        if (message)
            fputs(message, stderr);
        return message ? 1 : 0;
    });
    EXPECT_EQ(stored, 1);
    EXPECT_EQ(readFile(report),
              "Unable to store host key: write(\"" + trust().string() + ".tmp\") returned 'File too large'");
    EXPECT_EQ(readFile(trust()), before);
    EXPECT_FALSE(fs::exists(root_ / "sshhostkeys.tmp"));
}

TEST_F(HostKeys, RewriteFileIsNeverFollowed)
{
    writeFile(tmp_ / "outside", "keep");
    fs::create_directories(root_);
    fs::create_symlink(tmp_ / "outside", root_ / "sshhostkeys.tmp");
    ASSERT_EQ(store("h", 22, "rsa2", "k"), "");
    EXPECT_EQ(readFile(tmp_ / "outside"), "keep");
    EXPECT_EQ(readFile(trust()), "rsa2@22:h k\n");
    EXPECT_EQ(permissions(trust()), 0600u);
}

TEST_F(HostKeys, TrustFileOfAnotherUserOrBehindALinkIsNotUsed)
{
    writeFile(trust(), "rsa2@22:h k\n");
    giveAway(trust());
    EXPECT_EQ(check_stored_host_key("h", 22, "rsa2", "k"), HOSTKEY_ABSENT);
    const std::string message = store("h", 23, "rsa2", "k");
    EXPECT_EQ(message, "Unable to store host key: reading \"" + trust().string() +
                           "\" returned 'Operation not permitted'");
    EXPECT_EQ(readFile(trust()), "rsa2@22:h k\n");

    fs::remove(trust());
    writeFile(tmp_ / "outside", "rsa2@22:h k\n");
    fs::create_symlink(tmp_ / "outside", trust());
    EXPECT_EQ(check_stored_host_key("h", 22, "rsa2", "k"), HOSTKEY_ABSENT);
    EXPECT_NE(store("h", 23, "rsa2", "k"), "");
    EXPECT_EQ(readFile(tmp_ / "outside"), "rsa2@22:h k\n");
    EXPECT_FALSE(fs::exists(root_ / "sshhostkeys.tmp"));
}

TEST_F(HostKeys, IdentitiesThatWouldForgeLinesAreRefused)
{
    const struct {
        const char *host;
        int port;
        const char *type;
        const char *key;
    } cases[] = {
        {"a b", 22, "rsa2", "k"},
        {"a\nrsa2@22:victim", 22, "rsa2", "k"},
        {"a\r", 22, "rsa2", "k"},
        {"a\x7f", 22, "rsa2", "k"},
        {"\x01", 22, "rsa2", "k"},
        {"h", -1, "rsa2", "k"},
        {"h", 65536, "rsa2", "k"},
        {"h", 22, "rsa 2", "k"},
        {"h", 22, "rsa2", "k\nrsa2@22:victim evil"},
    };
    for (const auto &c : cases) {
        EXPECT_TRUE(strstartswith(store(c.host, c.port, c.type, c.key).c_str(), "Unable to store host key: "))
            << c.host << " " << c.port << " " << c.type;
    }
    EXPECT_FALSE(fs::exists(root_));
    EXPECT_EQ(store("h", 22, "rsa2", "k\rwith cr"), "");
}

TEST_F(HostKeys, PythonParsesTheRewrittenFile)
{
    writeFile(trust(), "ssh-ed25519@22:old AAAA\nrsa2@22:x 0x23,0xa1");
    for (const char *host : {"a.example", "b.example", "old", "a.example"})
        ASSERT_EQ(store(host, 22, "ssh-ed25519", (std::string("key-of-") + host).c_str()), "");
    const std::string out = python(R"(
import re, sys
data = open(sys.argv[1], 'rb').read()
assert data.endswith(b'\n')
seen = []
for line in data.split(b'\n')[:-1]:
    m = re.fullmatch(rb'([^@ ]+)@(\d+):([^ ]+) (.*)', line)
    assert m, line
    identity = line.split(b' ', 1)[0]
    assert identity not in seen, identity
    seen.append(identity)
    print(m.group(3).decode(), m.group(4).decode())
)",
                                   trust().string());
    EXPECT_EQ(out, "x 0x23,0xa1\n"
                   "b.example key-of-b.example\n"
                   "old key-of-old\n"
                   "a.example key-of-a.example\n");
}

} // namespace
} // namespace storage_test
