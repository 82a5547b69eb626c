/*
 * A line past the reader's bound in each stored file (trust file, authority record, session
 * settings): passed over with one warning naming the file however often it is read, the lines
 * after it still read, a line at the bound still kept, and a rewrite of the trust file leaving
 * the long line out.
 */
#include "base/fgetline.h"
#include "storage/host_ca_store.h"
#include "storage/host_keys.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "storage_fixture.h"

namespace storage_test {
namespace {

std::string warning(const fs::path &file)
{
    return "Ignored a line longer than 1 MiB in \"" + file.string() + "\"\n";
}

const char *trustAnswer(HostKeyCheck check)
{
    switch (check) {
    case HOSTKEY_MATCH: return "match";
    case HOSTKEY_DIFFERENT: return "different";
    case HOSTKEY_ABSENT: break;
    }
    return "absent";
}

std::string storedValidity(const char *name)
{
    host_ca *hca = host_ca_load(name);
    if (!hca)
        return "<no record>";
    std::string result = std::string(hca->validity_expression) + (hca->opts.permit_rsa_sha1 ? " sha1" : "");
    host_ca_free(hca);
    return result;
}

class StoredLines : public StorageTest {};

TEST_F(StoredLines, ALineOverTheBoundIsPassedOverWithOneWarningAndTheRestIsRead)
{
    const std::string over(fgetline_limit + 1, 'x');
    /* "rsa2@22:big " and a key that fill the line to the bound exactly */
    const std::string bigKey(fgetline_limit - std::string("rsa2@22:big ").size(), 'k');
    struct Case {
        const char *what;
        fs::path file;
        std::string contents;
        std::function<std::string()> read;
        std::string expected;
    };
    const Case cases[] = {
        {"trust file", root_ / "sshhostkeys",
         "rsa2@22:h " + over + "\nrsa2@22:big " + bigKey + "\nrsa2@22:h key\n",
         [&] {
             return std::string(trustAnswer(check_stored_host_key("h", 22, "rsa2", "key"))) + " " +
                    trustAnswer(check_stored_host_key("big", 22, "rsa2", bigKey.c_str()));
         },
         "match match"},
        {"authority record", root_ / "sshhostcas" / "r",
         "Validity=" + over + "\nPermitRSASHA1=1\nValidity=port:22\n", [] { return storedValidity("r"); },
         "port:22 sha1"},
        {"session settings", root_ / "sessions" / "s", "A=" + over + "\nB=after\n",
         [] { return storedSetting("s", "A") + " " + storedSetting("s", "B"); }, "<absent> after"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(c.file, c.contents);
        testing::internal::CaptureStderr();
        EXPECT_EQ(c.read(), c.expected);
        EXPECT_EQ(c.read(), c.expected);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), warning(c.file)) << "one warning for the file";
    }
}

TEST_F(StoredLines, RewritingTheTrustFileLeavesTheLongLineOut)
{
    writeFile(root_ / "sshhostkeys",
              "rsa2@22:a ka\nrsa2@22:h " + std::string(fgetline_limit + 1, 'x') + "\nrsa2@22:c kc\n");
    testing::internal::CaptureStderr();
    char *message = store_host_key("b", 22, "rsa2", "kb");
    EXPECT_EQ(message, nullptr) << message;
    sfree(message);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), warning(root_ / "sshhostkeys"));
    EXPECT_EQ(readFile(root_ / "sshhostkeys"), "rsa2@22:a ka\nrsa2@22:c kc\nrsa2@22:b kb\n");
}

} // namespace
} // namespace storage_test
