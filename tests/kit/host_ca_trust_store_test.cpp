/*
 * HostCATrustStore on real folders: review without creating anything, apply through a staging
 * folder and an exclusive rename into "sshhostcas" (read back by the helpers' own loader), names
 * that are taken in any form, the approval and validation gate, unsafe folders (group-writable,
 * foreign, linked, or with an ACL write grant) and a failed record write that leaves nothing.
 * Also the record text of ImportedHostCA.
 */
#include "kit/trust/host_ca_trust_store.h"

#include "bytes/base64.h"
#include "kit_test_support.h"
#include "support/syscall_faults.h"
#include "tidewell/internal/storage.h"
#include "tidewell/kx.h"

#include <functional>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

using namespace kit;
using kit_test::namesIn;
using kit_test::profileErrorOf;
using kit_test::readFile;
using kit_test::TemporaryFolder;
using kit_test::writeFile;
namespace fs = std::filesystem;

namespace {

const std::string unsafe = "Unable to access host CA trust safely. Check permissions and review again.";
const std::string notApproved = "Verify the selected authority and explicitly approve adding trust.";
const std::string taken = "An authority with that name already exists. The existing entry was kept.";

// An Ed25519 public key made by ssh-keygen.
const char *const caKeyBase64 = "AAAAC3NzaC1lZDI1NTE5AAAAIH/GUZiHWhkECa8zd7LINZVDhON8JG+FCBlHHXWJI7ag";

ImportedHostCA authority(std::string name, std::string validity = "*.example.com")
{
    return {
        std::move(name), *common::base64Decode(caKeyBase64), "ssh-ed25519", std::move(validity), true, false};
}

bool engineAccepts(const ImportedHostCA &ca)
{
    return kx_validate_host_ca(ca.blob.data(), ca.blob.size(), ca.validity.c_str()) == 1;
}

bool acceptAll(const ImportedHostCA &) { return true; }

class HostCATrustStoreTest : public ::testing::Test {
protected:
    fs::path root() const { return folder_ / "storage"; }
    fs::path cas() const { return root() / "sshhostcas"; }
    HostCATrustStore store() const { return HostCATrustStore(root()); }

    void add(const ImportedHostCA &ca) const { store().apply({ca, false}, true, acceptAll); }

    TemporaryFolder folder_;
};

} // namespace

TEST(ImportedHostCA, RecordTextEscapesTheValidityWithTheStorageEncoder)
{
    ImportedHostCA ca = authority("ca", "*.example.com && port == 22 % 100");
    ca.permitRSASHA256 = false;
    ca.permitRSASHA512 = true;
    EXPECT_EQ(ca.fileContents(), std::string("PublicKey=") + caKeyBase64 +
                                     "\nValidity=*.example.com && port == 22 %25 100\n"
                                     "PermitRSASHA1=0\nPermitRSASHA256=0\nPermitRSASHA512=1\n");
    // A control character can never start a line of its own.
    ca.validity = "*.example.com\nPermitRSASHA1=1\r";
    EXPECT_EQ(ca.fileContents(), std::string("PublicKey=") + caKeyBase64 +
                                     "\nValidity=*.example.com%0APermitRSASHA1=1%0D\n"
                                     "PermitRSASHA1=0\nPermitRSASHA256=0\nPermitRSASHA512=1\n");
    EXPECT_EQ(ca.id(), "ca");
    EXPECT_EQ(ca.fingerprint().substr(0, 7), "SHA256:");
    EXPECT_EQ(ca.fingerprint().size(), 7u + 43u);
}

TEST_F(HostCATrustStoreTest, ReviewWithoutAStorageFolderCreatesNothing)
{
    auto rows = store().review({authority("one"), authority("two")});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_FALSE(rows[0].alreadyExists);
    EXPECT_EQ(rows[1].id(), "two");
    EXPECT_FALSE(fs::exists(root()));
    fs::create_directory(root());
    EXPECT_FALSE(store().review({authority("one")})[0].alreadyExists);
    EXPECT_FALSE(fs::exists(cas()));
}

TEST_F(HostCATrustStoreTest, ApplyAddsARecordTheHelpersLoad)
{
    kit_test::StorageRoot helperRoot(root());
    ImportedHostCA ca = authority("My CA", "*.example.com || 10.0.0.1");
    ASSERT_TRUE(engineAccepts(ca));
    store().apply(store().review({ca})[0], true, engineAccepts);
    EXPECT_EQ(namesIn(cas()), std::vector<std::string>{"My%20CA"});
    EXPECT_EQ(readFile(cas() / "My%20CA"), ca.fileContents());
    struct stat st;
    ASSERT_EQ(::stat((cas() / "My%20CA").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    ASSERT_EQ(::stat(cas().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_TRUE(store().review({ca})[0].alreadyExists);

    host_ca *loaded = host_ca_load("My CA");
    ASSERT_NE(loaded, nullptr);
    EXPECT_STREQ(loaded->validity_expression, "*.example.com || 10.0.0.1");
    EXPECT_EQ(std::vector<std::uint8_t>(loaded->ca_public_key->bytes,
                                        loaded->ca_public_key->bytes + loaded->ca_public_key->len),
              ca.blob);
    EXPECT_FALSE(loaded->opts.permit_rsa_sha1);
    EXPECT_TRUE(loaded->opts.permit_rsa_sha256);
    EXPECT_FALSE(loaded->opts.permit_rsa_sha512);
    host_ca_free(loaded);
}

TEST_F(HostCATrustStoreTest, ApprovalAndValidationComeBeforeAnythingOnDisk)
{
    int calls = 0;
    auto refuseAndCount = [&](const ImportedHostCA &) {
        ++calls;
        return false;
    };
    EXPECT_EQ(profileErrorOf([&] {
                  store().apply({authority("a"), false}, false, refuseAndCount);
              }),
              notApproved);
    EXPECT_EQ(profileErrorOf([&] {
                  store().apply({authority("a"), true}, true, refuseAndCount);
              }),
              notApproved);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(profileErrorOf([&] {
                  store().apply({authority("a"), false}, true, refuseAndCount);
              }),
              notApproved);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(fs::exists(root()));
    // The engine's check refuses an expression that does not parse.
    EXPECT_EQ(profileErrorOf([&] {
                  store().apply({authority("a", "((("), false}, true, engineAccepts);
              }),
              notApproved);
    EXPECT_FALSE(fs::exists(root()));
}

TEST_F(HostCATrustStoreTest, ANameTakenInAnyFormIsKept)
{
    add(authority("first"));
    const std::vector<std::pair<std::string, std::function<void()>>> entries = {
        {"file", [&] { writeFile(cas() / "taken", "someone else's"); }},
        {"folder", [&] { fs::create_directory(cas() / "taken"); }},
        {"dangling link", [&] { fs::create_symlink(folder_ / "nowhere", cas() / "taken"); }},
    };
    for (const auto &[what, make] : entries) {
        HostCATrustRow row = store().review({authority("taken")})[0];
        EXPECT_FALSE(row.alreadyExists);
        make(); // between the review and the apply
        EXPECT_EQ(profileErrorOf([&] { store().apply(row, true, acceptAll); }), taken) << what;
        EXPECT_TRUE(store().review({authority("taken")})[0].alreadyExists) << what;
        EXPECT_EQ(namesIn(cas()), (std::vector<std::string>{"first", "taken"})) << what;
        if (what == "file") {
            EXPECT_EQ(readFile(cas() / "taken"), "someone else's");
        }
        fs::remove_all(cas() / "taken");
    }
}

TEST_F(HostCATrustStoreTest, UnsafeFoldersAreRefusedByReviewAndApply)
{
    const uid_t nobody = ::getpwnam("nobody")->pw_uid;
    auto run = [](const std::string &command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; };
    const std::vector<std::pair<std::string, std::function<void()>>> setups = {
        {"trust folder is group-writable", [&] { ::chmod(cas().c_str(), 0770); }},
        {"trust folder is writable by others", [&] { ::chmod(cas().c_str(), 0702); }},
        {"trust folder belongs to another user", [&] { ASSERT_EQ(::chown(cas().c_str(), nobody, -1), 0); }},
        {"trust folder is a symbolic link",
         [&] {
             fs::rename(cas(), folder_ / "real");
             fs::create_directory_symlink(folder_ / "real", cas());
         }},
        {"trust folder grants a user write",
         [&] { run("setfacl -m u:nobody:rwx '" + cas().string() + "'"); }},
        // The mask keeps the group bits clear, so only the ACL entry itself shows the grant.
        {"trust folder grants a user write behind a mask",
         [&] { run("setfacl -m u:nobody:rwx,m::rx '" + cas().string() + "'"); }},
        {"trust folder grants a group write behind a mask",
         [&] { run("setfacl -m g:nogroup:wx,m::r '" + cas().string() + "'"); }},
        {"storage folder is group-writable", [&] { ::chmod(root().c_str(), 0770); }},
        {"storage folder grants write", [&] { run("setfacl -m u:nobody:rwx '" + root().string() + "'"); }},
        {"storage folder belongs to another user",
         [&] { ASSERT_EQ(::chown(root().c_str(), nobody, -1), 0); }},
    };
    for (const auto &[what, setup] : setups) {
        fs::remove_all(folder_.path());
        fs::create_directories(folder_.path());
        add(authority("present"));
        setup();
        EXPECT_EQ(profileErrorOf([&] { store().review({authority("present")}); }), unsafe) << what;
        EXPECT_EQ(profileErrorOf([&] {
                      store().apply({authority("new"), false}, true, acceptAll);
                  }),
                  unsafe)
            << what;
        EXPECT_FALSE(fs::exists(folder_ / "real" / "new") || fs::exists(cas() / "new")) << what;
    }
    // An ACL that only reads is no grant.
    fs::remove_all(folder_.path());
    fs::create_directories(folder_.path());
    add(authority("present"));
    run("setfacl -m u:nobody:rx '" + cas().string() + "'");
    EXPECT_EQ(profileErrorOf([&] { add(authority("new")); }), "(no error)");
}

// The name may be taken after the check, before the record goes in: another process makes it
// right then, and the exclusive rename, or the link that stands in for it, must keep that file.
TEST_F(HostCATrustStoreTest, TheRecordGoesInByAnExclusiveRenameOrALinkNeverOverANameTakenMeanwhile)
{
    struct Case {
        int renameError; // 0: the real rename
        bool takenMeanwhile;
        std::string outcome; // the apply's error, "(no error)" when the record went in
    };
    const Case cases[] = {
        {EINVAL, false, "(no error)"}, // a file system without RENAME_NOREPLACE
        {ENOSYS, false, "(no error)"}, // a kernel without renameat2
        {0, true, taken},
        {EINVAL, true, taken},
        {EACCES, false, unsafe},
    };
    const std::string theirs = "another process's record\n";
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.renameError) + (c.takenMeanwhile ? ", taken meanwhile" : ""));
        fs::remove_all(folder_.path());
        fs::create_directories(folder_.path());
        add(authority("present"));
        if (c.takenMeanwhile)
            kit_test::beforeNextRenameat2([&] { writeFile(cas() / "new", theirs); });
        if (c.renameError != 0)
            kit_test::failNextRenameat2(c.renameError);
        const ImportedHostCA ca = authority("new");
        EXPECT_EQ(profileErrorOf([&] { add(ca); }), c.outcome);
        if (c.outcome == "(no error)") {
            EXPECT_EQ(namesIn(cas()), (std::vector<std::string>{"new", "present"}));
            EXPECT_EQ(readFile(cas() / "new"), ca.fileContents());
            struct stat st;
            ASSERT_EQ(::stat((cas() / "new").c_str(), &st), 0);
            EXPECT_EQ(st.st_nlink, 1u); // the staged name is gone
            EXPECT_EQ(st.st_mode & 07777, 0600u);
        } else if (c.takenMeanwhile) {
            EXPECT_EQ(namesIn(cas()), (std::vector<std::string>{"new", "present"}));
            EXPECT_EQ(readFile(cas() / "new"), theirs);
        } else {
            EXPECT_EQ(namesIn(cas()), std::vector<std::string>{"present"});
        }
    }
}

TEST_F(HostCATrustStoreTest, AFailedRecordWriteLeavesNoRecordAndNoStagingFolder)
{
    add(authority("present"));
    int error = 0;
    {
        kit_test::FileSizeLimit limit(16);
        try {
            add(authority("new"));
        } catch (const std::system_error &e) {
            error = e.code().value();
        }
    }
    EXPECT_EQ(error, EFBIG);
    EXPECT_EQ(namesIn(cas()), std::vector<std::string>{"present"});
}

TEST_F(HostCATrustStoreTest, AStorageFolderThatCannotBeMadePassesThePlatformError)
{
    writeFile(folder_ / "file", "");
    HostCATrustStore blocked(folder_ / "file" / "storage");
    EXPECT_THROW(blocked.apply({authority("a"), false}, true, acceptAll), std::system_error);
}
