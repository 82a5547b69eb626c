/*
 * Authority records: the exact text a record is saved as, loading it back, the older MatchHosts
 * form, repeated and unknown lines, deleting, listing, errors, and python3 decoding a record on
 * its own.
 */
#include "storage/host_ca_store.h"

#include <gtest/gtest.h>

#include <string>

#include "storage_fixture.h"

namespace storage_test {
namespace {

class HostCAStore : public StorageTest {
protected:
    fs::path record(const char *escaped) const { return root_ / "sshhostcas" / escaped; }

    static host_ca *make(const char *name, const std::string &key, const char *validity)
    {
        host_ca *hca = host_ca_new();
        hca->name = dupstr(name);
        hca->ca_public_key = strbuf_dup(make_ptrlen(key.data(), key.size()));
        hca->validity_expression = validity ? dupstr(validity) : nullptr;
        return hca;
    }
};

TEST_F(HostCAStore, SavesTheFiveLinesAndLoadsThemBack)
{
    host_ca *hca = make("My CA", std::string("\x00\x01key\xff", 6), "*.example || %\x7f\xc3\xa9\n");
    hca->opts = {true, false, true};
    ASSERT_EQ(host_ca_save(hca), nullptr);
    EXPECT_EQ(readFile(record("My%20CA")), "PublicKey=AAFrZXn/\n"
                                           "Validity=*.example || %25\x7f%C3%A9%0A\n"
                                           "PermitRSASHA1=1\n"
                                           "PermitRSASHA256=0\n"
                                           "PermitRSASHA512=1\n");
    EXPECT_EQ(permissions(record("My%20CA")), 0600u);
    EXPECT_EQ(permissions(root_ / "sshhostcas"), 0700u);

    host_ca *loaded = host_ca_load("My CA");
    ASSERT_NE(loaded, nullptr);
    EXPECT_STREQ(loaded->name, "My CA");
    EXPECT_EQ(std::string(loaded->ca_public_key->text, loaded->ca_public_key->len),
              std::string("\x00\x01key\xff", 6));
    EXPECT_STREQ(loaded->validity_expression, hca->validity_expression);
    EXPECT_TRUE(loaded->opts.permit_rsa_sha1);
    EXPECT_FALSE(loaded->opts.permit_rsa_sha256);
    EXPECT_TRUE(loaded->opts.permit_rsa_sha512);
    host_ca_free(loaded);
    host_ca_free(hca);
    EXPECT_EQ(host_ca_load("Nobody"), nullptr);
}

TEST_F(HostCAStore, ReadsOlderAndUntidyRecords)
{
    const struct {
        const char *what;
        const char *text;
        const char *validity;
        bool sha1, sha256, sha512;
    } cases[] = {
        {"MatchHosts lines are joined", "MatchHosts=*.a\r\nMatchHosts=b.example\nMatchHosts=\n",
         "*.a || b.example", false, true, true},
        {"Validity wins over MatchHosts", "MatchHosts=*.a\nValidity=port:22\nMatchHosts=*.b\n", "port:22",
         false, true, true},
        {"the last occurrence counts", "Validity=x\nValidity=y\nPermitRSASHA1=1\nPermitRSASHA1=0\n", "y",
         false, true, true},
        {"flags read leading integers",
         "PermitRSASHA1=12abc\nPermitRSASHA256=0x1\n"
         "PermitRSASHA512=junk\n",
         "", true, false, false},
        {"other lines are ignored", "Comment=1\nno equals\nvalidity=z\n", "", false, true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(record("r"), c.text);
        host_ca *hca = host_ca_load("r");
        ASSERT_NE(hca, nullptr);
        EXPECT_STREQ(hca->validity_expression, c.validity);
        EXPECT_EQ(hca->opts.permit_rsa_sha1, c.sha1);
        EXPECT_EQ(hca->opts.permit_rsa_sha256, c.sha256);
        EXPECT_EQ(hca->opts.permit_rsa_sha512, c.sha512);
        host_ca_free(hca);
    }
}

TEST_F(HostCAStore, NamesListAndDelete)
{
    for (const char *name : {"b", "a/b", "c"}) {
        host_ca *hca = make(name, "k", nullptr);
        ASSERT_EQ(host_ca_save(hca), nullptr);
        host_ca_free(hca);
    }
    EXPECT_EQ(readFile(record("c")), "PublicKey=aw==\nValidity=\nPermitRSASHA1=0\n"
                                     "PermitRSASHA256=1\nPermitRSASHA512=1\n");
    EXPECT_EQ(host_ca_delete("c"), nullptr);
    char *message = host_ca_delete("c");
    EXPECT_EQ(std::string(message), "Unable to delete file '" + record("c").string() + "'");
    sfree(message);

    EXPECT_EQ(listed(StorageItem::HostCADir), (std::vector<std::string>{"a/b", "b"}));
}

TEST_F(HostCAStore, ReportsErrors)
{
    host_ca *unnamed = host_ca_new();
    char *message = host_ca_save(unnamed);
    EXPECT_STREQ(message, "CA record must have a name");
    sfree(message);
    host_ca_free(unnamed);
    message = host_ca_delete("");
    EXPECT_STREQ(message, "CA record must have a name");
    sfree(message);

    writeFile(root_, "not a folder");
    host_ca *hca = make("x", "k", nullptr);
    message = host_ca_save(hca);
    const std::string folder = (root_ / "sshhostcas").string();
    EXPECT_EQ(std::string(message), "Unable to save CA record: making directory '" + folder + "': " + folder +
                                        ": mkdir: Not a directory");
    sfree(message);
    host_ca_free(hca);
}

TEST_F(HostCAStore, RecordsBehindLinksOrOfOtherUsersAreNotLoaded)
{
    plantUnsafeEntries(root_ / "sshhostcas", "Validity=x\n");
    EXPECT_EQ(host_ca_load("link"), nullptr);
    EXPECT_EQ(host_ca_load("foreign"), nullptr);
}

TEST_F(HostCAStore, PythonDecodesTheRecord)
{
    host_ca *hca = make("py", std::string("\x00\x00\x00\x0bssh-ed25519", 15), "a* && port:22\t");
    ASSERT_EQ(host_ca_save(hca), nullptr);
    host_ca_free(hca);
    const std::string out = python(R"(
import base64, sys, urllib.parse
lines = open(sys.argv[1], 'rb').read().decode('ascii').split('\n')
assert lines[-1] == '' and len(lines) == 6
fields = dict(line.split('=', 1) for line in lines[:-1])
print(base64.b64decode(fields['PublicKey'], validate=True)[4:].decode())
print(repr(urllib.parse.unquote(fields['Validity'])))
print(fields['PermitRSASHA1'], fields['PermitRSASHA256'], fields['PermitRSASHA512'])
)",
                                   record("py").string());
    EXPECT_EQ(out, "ssh-ed25519\n'a* && port:22\\t'\n0 1 1\n");
}

} // namespace
} // namespace storage_test
