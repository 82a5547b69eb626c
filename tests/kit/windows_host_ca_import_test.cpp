/*
 * WindowsHostCAImport on small exports: the name and expression decoding, the name alphabet,
 * names that collide, the value set and the flags table, canonical Base64 and the key type, the
 * 64-authority limit, the notices and the whole-import errors; accepted records are read back by
 * the helpers' loader. The keys were made by ssh-keygen.
 */
#include "kit/windows/windows_host_ca_import.h"

#include "bytes/base64.h"
#include "kit/trust/host_ca_trust_store.h"
#include "kit_test_support.h"
#include "tidewell/internal/storage.h"
#include "wire_test_support.h"

#include <gtest/gtest.h>

using namespace kit;
using kit_test::Bytes;
using kit_test::profileErrorOf;
using kit_test::wireString;
using kit_test::operator+;

namespace {

const char *const ed25519Key = "AAAAC3NzaC1lZDI1NTE5AAAAIH/GUZiHWhkECa8zd7LINZVDhON8JG+FCBlHHXWJI7ag";
const char *const rsaKey =
    "AAAAB3NzaC1yc2EAAAADAQABAAAAgQDD4+HmhLRECap7D/B9sYL0MI9R/DDMmXo1rxVEwibm5Wfd4ekwWfAktjtmU0wwTK1Z7TmGJt2J"
    "ehmjpNv5R7ZuAeHi7Mj94GlVua5BsKnTCcr3YL2Ygr9LjS9hGr1LqflctSFXuvijVdHEgG7g5N1U3h6L3uUsOq22/i5AWP3siw==";

const std::string header = "Windows Registry Editor Version 5.00\r\n\r\n";
const std::string parent = "HKEY_CURRENT_USER\\Software\\Brackenholt\\Morva\\SshHostCAs";
const std::string nothingFound =
    "No supported host CAs were found. Choose an export with a valid CA public key and "
    "a Validity expression. Legacy MatchHosts and SHA-1 settings are unsupported.";
const std::string tooMany = "Review at most 64 host CAs per import. Split this export into smaller files.";

std::string skipped(int n)
{
    return "Entry " + std::to_string(n) + " skipped because it is malformed, ambiguous or unsupported.";
}

std::string quoted(const std::string &text) { return "\"" + text + "\""; }

// An authority section named `encoded`, with a key and an expression unless `values` replaces them.
std::string authority(const std::string &encoded, const std::string &values = "")
{
    return "[" + parent + "\\" + encoded + "]\r\n" +
           (values.empty() ? "\"PublicKey\"=" + quoted(ed25519Key) + "\r\n\"Validity\"=\"*.example.com\"\r\n"
                           : values);
}

std::string values(const std::string &key, const std::string &validity, const std::string &more = "")
{
    return "\"PublicKey\"=" + quoted(key) + "\r\n\"Validity\"=" + quoted(validity) + "\r\n" + more;
}

WindowsHostCAImport decode(
    const std::string &sections,
    const std::function<bool(const ImportedHostCA &)> &validate = [](const ImportedHostCA &) { return true; })
{
    return WindowsHostCAImport::decode(header + sections, WindowsSessionEncoding::utf8, validate);
}

// The one authority of an export of one section, or nothing when the import finds none.
std::optional<ImportedHostCA> only(const std::string &sectionValues)
{
    try {
        auto result = decode(authority("CA", sectionValues));
        EXPECT_EQ(result.authorities.size(), 1u);
        return result.authorities.at(0);
    } catch (const ProfileError &e) {
        EXPECT_EQ(e.message(), nothingFound);
        return std::nullopt;
    }
}

// The authority as the helpers' loader reads it back from the record the trust store writes.
ImportedHostCA loadedBack(const ImportedHostCA &ca)
{
    kit_test::TemporaryFolder storage;
    kit_test::StorageRoot helperRoot(storage.path());
    const HostCATrustStore store(storage.path());
    store.apply(store.review({ca})[0], true, [](const ImportedHostCA &) { return true; });
    host_ca *loaded = host_ca_load(ca.name.c_str());
    if (!loaded)
        throw std::runtime_error("no record for " + ca.name);
    EXPECT_FALSE(loaded->opts.permit_rsa_sha1);
    ImportedHostCA back{
        ca.name,
        Bytes(loaded->ca_public_key->bytes, loaded->ca_public_key->bytes + loaded->ca_public_key->len),
        ca.keyType,
        loaded->validity_expression,
        loaded->opts.permit_rsa_sha256,
        loaded->opts.permit_rsa_sha512};
    host_ca_free(loaded);
    return back;
}

std::vector<std::string> namesOf(const WindowsHostCAImport &result)
{
    std::vector<std::string> names;
    for (const ImportedHostCA &ca : result.authorities)
        names.push_back(ca.name);
    return names;
}

} // namespace

TEST(WindowsHostCAImport, DecodeASCIITakesPrintableBytesAndStrictEscapes)
{
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"Ca%20One", "Ca One"},
        {"%2Ehidden", ".hidden"},
        {"%41%62c", "Abc"},
        {"100%25", "100%"},
        {"~ !", "~ !"},
        {"%7E", "~"},
        {"", std::nullopt},
        {"%", std::nullopt},
        {"a%4", std::nullopt},
        {"a%4g", std::nullopt},
        {"%%41", std::nullopt},
        {"%0A", std::nullopt},
        {"%1F", std::nullopt},
        {"%7F", std::nullopt},
        {"a\tb", std::nullopt},
        {"\xC3\xA9", std::nullopt},
        {"%C3%A9", std::nullopt},
        {std::string(64, 'a'), std::string(64, 'a')},
        {std::string(65, 'a'), std::nullopt},
        {std::string(63, 'a') + "%41", std::string(63, 'a') + "A"},
        {std::string(64, 'a') + "%41", std::nullopt},
    };
    for (const auto &[text, decoded] : cases)
        EXPECT_EQ(WindowsHostCAImport::decodeASCII(text, 64), decoded) << text;
}

TEST(WindowsHostCAImport, NamesUseTheirAlphabetWithoutLeadingDotsOrOuterSpaces)
{
    for (const char *name : {"Ca One", "a", "A-Z_0.9+x@y", "a.", "a .b"})
        EXPECT_TRUE(WindowsHostCAImport::isSupportedName(name)) << name;
    for (const char *name : {".hidden", " a", "a ", "a/b", "a\\b", "a%b", "a:b", "a=b", "a*b", "a~b"})
        EXPECT_FALSE(WindowsHostCAImport::isSupportedName(name)) << name;
}

TEST(WindowsHostCAImport, SectionsAreNumberedInFileOrderAndOthersCounted)
{
    const std::string session =
        "[HKEY_CURRENT_USER\\Software\\Brackenholt\\Morva\\Sessions\\Web]\r\n\"HostName\"=\"w\"\r\n";
    const auto result = decode(
        "[" + parent + "]\r\n" + authority("First") + session + authority("Second", values(ed25519Key, "")) +
        "[HKEY_CURRENT_USER\\Software\\Brackenholt\\Morva\\SshHostKeys]\r\n" + authority("Ca%20One") +
        "[HKEY_CURRENT_USER\\Software\\Brackenholt\\Morva\\SshHostCAsX]\r\n");
    EXPECT_EQ(namesOf(result), (std::vector<std::string>{"First", "Ca One"}));
    EXPECT_EQ(result.notices,
              (std::vector<std::string>{skipped(2), "Ignored 3 unrelated Registry section(s)."}));
    const ImportedHostCA &first = result.authorities[0];
    EXPECT_EQ(first.blob, *common::base64Decode(ed25519Key));
    EXPECT_EQ(first.keyType, "ssh-ed25519");
    EXPECT_EQ(first.validity, "*.example.com");
    EXPECT_TRUE(first.permitRSASHA256 && first.permitRSASHA512);
}

TEST(WindowsHostCAImport, NamesThatAreEmptyUnsupportedOrCollidingAreSkipped)
{
    const auto result = decode(authority("") + authority("%2Ehidden") + authority(std::string(65, 'n')) +
                               authority("Caf\xC3\xA9") + authority("Caf%C3%A9") + authority("Alpha") +
                               authority("Alph%61") + authority("BETA") + authority("beta%00") +
                               authority("be%74a") + authority(std::string(64, 'n')));
    EXPECT_EQ(namesOf(result), std::vector<std::string>{std::string(64, 'n')});
    EXPECT_EQ(result.notices,
              (std::vector<std::string>{skipped(1), skipped(2), skipped(3), skipped(4), skipped(5),
                                        skipped(6), skipped(7), skipped(8), skipped(9), skipped(10)}));
}

TEST(WindowsHostCAImport, ValuesAndFlags)
{
    struct Case {
        const char *label;
        std::string values;
        bool accepted;
        bool sha256 = true, sha512 = true;
    };
    const std::string ed = ed25519Key, rsa = rsaKey;
    const Case cases[] = {
        {"defaults", values(ed, "*"), true},
        {"names in any case", "\"publickey\"=" + quoted(ed) + "\r\n\"VALIDITY\"=\"*\"\r\n", true},
        {"legacy MatchHosts", values(ed, "*", "\"MatchHosts\"=\"*.example.com\"\r\n"), false},
        {"another value", values(ed, "*", "\"Comment\"=\"x\"\r\n"), false},
        {"no key", "\"Validity\"=\"*\"\r\n", false},
        {"no expression", "\"PublicKey\"=" + quoted(ed) + "\r\n", false},
        {"key as a dword", "\"PublicKey\"=dword:00000001\r\n\"Validity\"=\"*\"\r\n", false},
        {"expression as a dword", "\"PublicKey\"=" + quoted(ed) + "\r\n\"Validity\"=dword:00000001\r\n",
         false},
        {"SHA-1 off", values(ed, "*", "\"PermitRSASHA1\"=dword:00000000\r\n"), true},
        {"SHA-1 on", values(ed, "*", "\"PermitRSASHA1\"=dword:00000001\r\n"), false},
        {"SHA-1 as text", values(ed, "*", "\"PermitRSASHA1\"=\"0\"\r\n"), false},
        {"SHA-256 of 2", values(ed, "*", "\"PermitRSASHA256\"=dword:00000002\r\n"), false},
        {"SHA-256 as text", values(ed, "*", "\"PermitRSASHA256\"=\"1\"\r\n"), false},
        {"SHA-512 of ffffffff", values(ed, "*", "\"PermitRSASHA512\"=dword:ffffffff\r\n"), false},
        {"SHA-512 as binary", values(ed, "*", "\"PermitRSASHA512\"=hex:01\r\n"), false},
        {"RSA without SHA-2",
         values(rsa, "*", "\"PermitRSASHA256\"=dword:0\r\n\"PermitRSASHA512\"=dword:0\r\n"), false},
        {"RSA with SHA-512 only", values(rsa, "*", "\"PermitRSASHA256\"=dword:0\r\n"), true, false, true},
        {"RSA with SHA-256 only", values(rsa, "*", "\"PermitRSASHA512\"=dword:0\r\n"), true, true, false},
        {"Ed25519 without SHA-2",
         values(ed, "*", "\"PermitRSASHA256\"=dword:0\r\n\"PermitRSASHA512\"=dword:0\r\n"), true, false,
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const auto ca = only(c.values);
        ASSERT_EQ(ca.has_value(), c.accepted);
        if (!ca)
            continue;
        EXPECT_EQ(ca->permitRSASHA256, c.sha256);
        EXPECT_EQ(ca->permitRSASHA512, c.sha512);
        EXPECT_EQ(ca->fileContents(), "PublicKey=" + common::base64Encode(ca->blob) +
                                          "\nValidity=*\nPermitRSASHA1=0\n" +
                                          "PermitRSASHA256=" + (c.sha256 ? "1" : "0") +
                                          "\nPermitRSASHA512=" + (c.sha512 ? "1" : "0") + "\n");
        EXPECT_EQ(loadedBack(*ca), *ca);
    }
    EXPECT_EQ(only(values(rsa, "*"))->keyType, "ssh-rsa");
}

TEST(WindowsHostCAImport, TheKeyIsCanonicalBase64OfOneOfFiveTypes)
{
    const std::string ed = ed25519Key;
    const auto keyOf = [](const Bytes &blob) { return values(common::base64Encode(blob), "*"); };
    const Bytes ed25519 = *common::base64Decode(ed);
    EXPECT_TRUE(only(keyOf(ed25519)));
    const std::string rsa = rsaKey; // ends in "w=="
    EXPECT_TRUE(only(values(rsa, "*")));
    EXPECT_FALSE(only(values(rsa.substr(0, rsa.size() - 2), "*"))); // padding removed
    EXPECT_FALSE(only(values(rsa.substr(0, rsa.size() - 3) + "x==", "*"))); // stray low bits
    EXPECT_FALSE(only(values(ed.substr(0, 40) + " " + ed.substr(40), "*"))); // a space inside
    EXPECT_FALSE(only(values(" " + ed, "*")));
    EXPECT_FALSE(only(values(ed.substr(0, 40) + "\\\\" + ed.substr(40), "*")));
    EXPECT_FALSE(only(values("", "*")));

    const Bytes data{1, 2, 3};
    for (const char *type :
         {"ssh-rsa", "ssh-ed25519", "ecdsa-sha2-nistp256", "ecdsa-sha2-nistp384", "ecdsa-sha2-nistp521"}) {
        EXPECT_EQ(only(keyOf(wireString(type) + data))->keyType, type);
        EXPECT_FALSE(only(keyOf(wireString(type)))) << type; // a name and no key data
    }
    for (const char *type :
         {"ssh-dss", "ssh-ed448", "rsa-sha2-256", "SSH-RSA", "ssh-rsa-cert-v01@openssh.com", ""})
        EXPECT_FALSE(only(keyOf(wireString(type) + data))) << type;
    EXPECT_FALSE(only(keyOf(Bytes{0, 0, 0})));
    EXPECT_FALSE(only(keyOf(kit_test::word(0xffffffff) + ed25519)));
    // Up to 4096 bytes of key.
    const Bytes head = wireString("ssh-ed25519");
    EXPECT_TRUE(only(keyOf(head + Bytes(4096 - head.size(), 7))));
    EXPECT_FALSE(only(keyOf(head + Bytes(4097 - head.size(), 7))));
}

TEST(WindowsHostCAImport, TheExpressionIsDecodedAndWrittenBackEscaped)
{
    const std::string ed = ed25519Key;
    const auto ca = only(values(ed, "port:22 %25 100 && *.example.com"));
    ASSERT_TRUE(ca);
    EXPECT_EQ(ca->validity, "port:22 % 100 && *.example.com");
    EXPECT_EQ(ca->fileContents(), "PublicKey=" + ed +
                                      "\nValidity=port:22 %25 100 && *.example.com\n"
                                      "PermitRSASHA1=0\nPermitRSASHA256=1\nPermitRSASHA512=1\n");
    EXPECT_EQ(loadedBack(*ca), *ca);
    EXPECT_EQ(only(values(ed, std::string(1024, 'a')))->validity, std::string(1024, 'a'));
    for (const std::string bad : {"%", "a%4", "a%0A", "*%0APermitRSASHA1=1", "%0D", "caf\xC3\xA9", "", "%00"})
        EXPECT_FALSE(only(values(ed, bad))) << bad;
    EXPECT_FALSE(only(values(ed, std::string(1025, 'a'))));
}

TEST(WindowsHostCAImport, TheValidatorJudgesWhatPassedInSectionOrder)
{
    std::vector<std::string> asked;
    const auto result =
        decode(authority("b") + authority("bad", values(ed25519Key, "")) + authority("a") + authority("c"),
               [&](const ImportedHostCA &ca) {
                   asked.push_back(ca.name);
                   return ca.name != "a";
               });
    EXPECT_EQ(asked, (std::vector<std::string>{"b", "a", "c"}));
    EXPECT_EQ(namesOf(result), (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(result.notices, (std::vector<std::string>{skipped(2), skipped(3)}));
}

TEST(WindowsHostCAImport, AtMost64AuthoritySections)
{
    std::string sections;
    for (int i = 1; i < 64; ++i)
        sections += authority("ca" + std::to_string(i), values(ed25519Key, ""));
    const auto result = decode(sections + authority("last"));
    EXPECT_EQ(namesOf(result), std::vector<std::string>{"last"});
    EXPECT_EQ(result.notices.size(), 63u);
    EXPECT_EQ(result.notices.back(), skipped(63));
    // A 65th fails the import, though none before it was taken; other sections do not count.
    EXPECT_EQ(profileErrorOf([&] {
                  decode(sections + "[" + parent + "]\r\n[HKEY_CURRENT_USER\\Other]\r\n" +
                         authority("x", values(ed25519Key, "")) + authority("last"));
              }),
              tooMany);
}

TEST(WindowsHostCAImport, NothingAcceptedFailsTheWholeImport)
{
    EXPECT_EQ(profileErrorOf([&] { decode("[" + parent + "]\r\n"); }), nothingFound);
    EXPECT_EQ(
        profileErrorOf([&] { decode("[HKEY_CURRENT_USER\\Software\\Brackenholt\\Morva\\SshHostKeys]\r\n"); }),
        nothingFound);
    EXPECT_EQ(profileErrorOf([&] { decode(authority("a"), [](auto &) { return false; }); }), nothingFound);
    EXPECT_EQ(
        profileErrorOf([&] { decode(authority("a") + authority("b", "\"PermitRSASHA1\"=dword:zz\r\n")); }),
        "Invalid Registry export syntax at line 7. Existing sessions have been preserved.");
}

TEST(WindowsHostCAImport, HostileNamesAndExpressionsNeverAddALine)
{
    const auto result =
        decode(authority("a%0Ab") + authority("a%0D") + authority("a=b") + authority("a%3Db") +
               authority("x", values(ed25519Key, "*%0APermitRSASHA1=1")) +
               authority("ok", values(ed25519Key, "*%25%0A")) + authority("ok@host a"));
    EXPECT_EQ(namesOf(result), std::vector<std::string>{"ok@host a"});
    EXPECT_EQ(result.notices.size(), 6u);
    const std::string contents = result.authorities[0].fileContents();
    EXPECT_EQ(std::count(contents.begin(), contents.end(), '\n'), 5);
    EXPECT_EQ(contents.find('\r'), std::string::npos);
}
