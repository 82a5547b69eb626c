/*
 * The Windows order kit without a server: each family's section byte for byte, the escaping of
 * values and never of keys, the ports as dwords, raw sessions, absent orders and pins; the
 * fixture refused with the family's sentences, a wrapped port or a fingerprint with a line end
 * among them; the partial orders the real conversion completes; and the small tests.
 */
#include "../../../kit/kit_test_support.h"

#include "app/verification/core/data_rekey_session.h"
#include "app/verification/core/fixture_constants.h"
#include "app/verification/core/preferred_order.h"
#include "app/verification/windowsimport/order_kit.h"
#include "app/verification/windowsimport/windows_cipher_order_phase.h"

#include "kit/base/json_coding.h"
#include "kit/records/ssh_algorithm_orders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using namespace app::verification;
using order_kit::Family;
using order_kit::Section;

// A well-formed fingerprint, so that the conversion keeps the sessions that carry it.
const std::string fingerprint = "SHA256:" + std::string(42, 'B') + "A";
const order_kit::Fixture fixture{{22, "/k/user", fingerprint, "/k"}, ""};
const kit::ConnectionProfile base = pinnedDataRekeyProfile("Base", fixture.pin, "MARKER");

std::string sectionText(Family family, const Section &session, const order_kit::Fixture &from = fixture,
                        const kit::ConnectionProfile &profile = base)
{
    return order_kit::exportText(family, from, profile, {&session, 1});
}

bool holds(const std::string &text, const std::string &line)
{
    return text.find(line + "\n") != std::string::npos;
}

TEST(WindowsOrderKit, TheCipherOrderSectionReadsAsWorkedOutByteForByte)
{
    const kit::ConnectionProfile cipherBase =
        pinnedDataRekeyProfile("Cipher order", fixture.pin, "CIPHER_ORDER_OK");
    EXPECT_EQ(sectionText(Family::cipher, {"Order", "chacha20,WARN"}, fixture, cipherBase),
              "Windows Registry Editor Version 5.00\n"
              "\n"
              "[HKEY_CURRENT_USER\\Software\\Brackenholt\\Morva\\Sessions\\Order]\n"
              "\"Cipher\"=\"chacha20,WARN\"\n"
              "\"HostName\"=\"127.0.0.1\"\n"
              "\"Protocol\"=\"ssh\"\n"
              "\"PublicKeyFile\"=\"/k/user\"\n"
              "\"RekeyBytes\"=\"16K\"\n"
              "\"RemoteCommand\"=\"head -c 98304 /dev/zero; sleep 0.5; printf 'CIPHER_ORDER_OK\\\\n'\"\n"
              "\"SSHManualHostKeys\"=\"" +
                  fingerprint +
                  "\"\n"
                  "\"UserName\"=\"test\"\n"
                  "\"PortNumber\"=dword:00000016\n"
                  "\"NoPTY\"=dword:00000001\n"
                  "\"TryAgent\"=dword:00000000\n"
                  "\"CloseOnExit\"=dword:00000000\n"
                  "\"RekeyTime\"=dword:00000000\n");
}

TEST(WindowsOrderKit, TheKexSectionPutsTryAgentFirstAndItsOrderAfterTheDwords)
{
    EXPECT_EQ(sectionText(Family::kex, {"Order", "ecdh,WARN"}),
              "Windows Registry Editor Version 5.00\n"
              "\n"
              "[HKEY_CURRENT_USER\\Software\\Brackenholt\\Morva\\Sessions\\Order]\n"
              "\"HostName\"=\"127.0.0.1\"\n"
              "\"Protocol\"=\"ssh\"\n"
              "\"PublicKeyFile\"=\"/k/user\"\n"
              "\"RekeyBytes\"=\"16K\"\n"
              "\"RemoteCommand\"=\"head -c 98304 /dev/zero; sleep 0.5; printf 'MARKER\\\\n'\"\n"
              "\"SSHManualHostKeys\"=\"" +
                  fingerprint +
                  "\"\n"
                  "\"UserName\"=\"test\"\n"
                  "\"PortNumber\"=dword:00000016\n"
                  "\"TryAgent\"=dword:00000000\n"
                  "\"NoPTY\"=dword:00000001\n"
                  "\"CloseOnExit\"=dword:00000000\n"
                  "\"RekeyTime\"=dword:00000000\n"
                  "\"KEX\"=\"ecdh,WARN\"\n");
}

TEST(WindowsOrderKit, EachFamilyPlacesItsOrderPinsProtocolAndSingleDES)
{
    const std::string pin = "SHA256:pin";
    const struct {
        const char *name;
        Family family;
        Section session;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    } cases[] = {
        {"cipher without a pin takes the fingerprint",
         Family::cipher,
         {"S"},
         {"\"SSHManualHostKeys\"=\"" + fingerprint + "\""},
         {"\"Cipher\"="}},
        {"cipher with a pin and single DES off last",
         Family::cipher,
         {"S", "aes", false, pin, true},
         {"\"SSHManualHostKeys\"=\"SHA256:pin\"", "\"RekeyTime\"=dword:00000000\n\"SSH2DES\"=dword:00000000"},
         {fingerprint}},
        {"host key sorts its order before HostName",
         Family::hostKey,
         {"S", "rsa,WARN", false, pin},
         {"[HKEY_CURRENT_USER\\Software\\Brackenholt\\Morva\\Sessions\\S]\n\"HostKey\"=\"rsa,WARN\"\n"
          "\"HostName\"=\"127.0.0.1\"",
          "\"SSHManualHostKeys\"=\"SHA256:pin\""},
         {}},
        {"host key without a pin writes none", Family::hostKey, {"S", "rsa"}, {}, {"SSHManualHostKeys"}},
        {"key exchange without an order",
         Family::kex,
         {"S"},
         {"\"SSHManualHostKeys\"=\"" + fingerprint + "\""},
         {"\"KEX\"="}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = sectionText(c.family, c.session);
        for (const std::string &line : c.present)
            EXPECT_TRUE(holds(text, line)) << text;
        for (const std::string &fragment : c.absent)
            EXPECT_EQ(text.find(fragment), std::string::npos) << text;
    }
    for (const Family family : {Family::cipher, Family::hostKey, Family::kex}) {
        const std::string raw = sectionText(family, {"R", std::nullopt, true});
        EXPECT_TRUE(holds(raw, "\"Protocol\"=\"raw\"")) << raw;
        EXPECT_EQ(raw.find("RemoteCommand"), std::string::npos) << raw;
    }
    EXPECT_THROW(sectionText(Family::kex, {"S", std::nullopt, false, pin}), std::logic_error);
    EXPECT_THROW(sectionText(Family::hostKey, {"S", std::nullopt, false, std::nullopt, true}),
                 std::logic_error);
}

TEST(WindowsOrderKit, ValuesAreEscapedBackslashFirstAndPortsWrittenAsEightHexDigits)
{
    order_kit::Fixture awkward = fixture;
    awkward.pin.privateKeyPath = "/k/a\\b\"c";
    kit::ConnectionProfile commanded = base;
    kit::ConnectionOptions options = commanded.connectionOptions();
    options.remoteCommand = "printf \"\\\\\"";
    commanded.setConnectionOptions(options);
    const std::string text = sectionText(Family::cipher, {"Default%20Settings"}, awkward, commanded);
    EXPECT_TRUE(holds(text, "\"PublicKeyFile\"=\"/k/a\\\\b\\\"c\"")) << text;
    EXPECT_TRUE(holds(text, "\"RemoteCommand\"=\"printf \\\"\\\\\\\\\\\"\"")) << text;
    // The name and the key path stay as given.
    EXPECT_TRUE(
        holds(text, "[HKEY_CURRENT_USER\\Software\\Brackenholt\\Morva\\Sessions\\Default%20Settings]"))
        << text;

    for (const auto &[port, digits] : {std::pair{22, "00000016"}, {65535, "0000ffff"}, {1, "00000001"}}) {
        order_kit::Fixture at = fixture;
        at.pin.port = port;
        EXPECT_TRUE(
            holds(sectionText(Family::hostKey, {"P"}, at), std::string("\"PortNumber\"=dword:") + digits));
    }
}

// The key read from the file the variable names, or the refusal.
class WindowsOrderFixture : public testing::Test {
protected:
    void TearDown() override { ::unsetenv(pinFixtureVariable); }

    void describe(kit::Json document) const { std::ofstream(file) << document.dump(); }

    kit::Json document(kit::Json port = 2222, const std::string &print = "SHA256:abc") const
    {
        return {
            {"port", port}, {"privateKeyPath", key}, {"fingerprint", print}, {"cachedKey", "rsa2@p:h 0x1"}};
    }

    std::string outcome(Family family, const std::string &named) const
    {
        ::setenv(pinFixtureVariable, named.c_str(), 1);
        try {
            const order_kit::Fixture read = order_kit::readFixture(family);
            return read.pin.privateKeyPath + "|" + read.cachedKey;
        } catch (const std::exception &error) {
            return error.what();
        }
    }

    kit_test::TemporaryFolder folder{kHostKeysFixturePrefix};
    fs::path file = folder / "fixture.json";
    std::string key = (folder / "user").string();
};

TEST_F(WindowsOrderFixture, EachFamilyRefusesWithItsOwnSentences)
{
    describe(document());
    EXPECT_EQ(outcome(Family::cipher, file), key + "|");
    EXPECT_EQ(outcome(Family::hostKey, file), key + "|rsa2@p:h 0x1");
    EXPECT_EQ(outcome(Family::kex, file.string() + "/../fixture.json"), "Missing KEX fixture");
    ::unsetenv(pinFixtureVariable);
    EXPECT_EQ(outcome(Family::hostKey, ""), "Missing Host-key fixture");
    EXPECT_EQ(outcome(Family::cipher, "/tmp/elsewhere/fixture.json"), "Missing Cipher fixture");

    kit::Json outside = document();
    outside["privateKeyPath"] = "/etc/key";
    describe(outside);
    EXPECT_EQ(outcome(Family::cipher, file), "Cipher fixture key must stay private");
    EXPECT_EQ(outcome(Family::hostKey, file), "Host-key fixture key must stay private");
    EXPECT_EQ(outcome(Family::kex, file), "KEX fixture key must stay private");

    // Only the host-key family needs the cached key.
    kit::Json uncached = document();
    uncached.erase("cachedKey");
    describe(uncached);
    EXPECT_EQ(outcome(Family::kex, file), key + "|");
    EXPECT_NE(outcome(Family::hostKey, file).find("cachedKey"), std::string::npos);
}

TEST_F(WindowsOrderFixture, AValueTheExportWouldCarryWrongIsRefusedAsMissing)
{
    const struct {
        const char *name;
        kit::Json document;
    } cases[] = {
        {"port 0", document(0)},
        {"port 65536, which a dword would keep", document(65536)},
        {"a negative port", document(-22)},
        {"a fingerprint with a line feed", document(2222, "SHA256:abc\n\"TryAgent\"=dword:00000001")},
        {"a fingerprint with a carriage return", document(2222, "SHA256:abc\r")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        describe(c.document);
        EXPECT_EQ(outcome(Family::cipher, file), "Missing Cipher fixture");
        EXPECT_EQ(outcome(Family::kex, file), "Missing KEX fixture");
    }
}

// The partial orders as the application's own conversion completes them.
TEST(WindowsOrderKit, PartialOrdersCompleteThroughTheRealConversion)
{
    const std::vector<std::string> kexFront =
        preferredFirst("dh-group14-sha1", kit::SSHKexOrder.identifiers());
    const struct {
        Family family;
        const char *order;
        std::optional<std::vector<std::string>> kit::ConnectionOptions::*field;
        std::vector<std::string> completed;
    } cases[] = {
        {Family::cipher,
         "chacha20,WARN",
         &kit::ConnectionOptions::sshCipherOrder,
         {"chacha20", "aesgcm", "WARN", "aes", "3des", "des", "blowfish", "arcfour"}},
        {Family::cipher,
         "aes,WARN",
         &kit::ConnectionOptions::sshCipherOrder,
         {"aes", "chacha20", "aesgcm", "WARN", "3des", "des", "blowfish", "arcfour"}},
        {Family::hostKey,
         "rsa,WARN",
         &kit::ConnectionOptions::sshHostKeyOrder,
         {"ed448", "ed25519", "rsa", "WARN", "ecdsa", "dsa"}},
        {Family::kex, nullptr, &kit::ConnectionOptions::sshKexOrder, kexFront},
    };
    for (const auto &c : cases) {
        const std::string order = c.order ? c.order : commaJoined(c.completed);
        SCOPED_TRACE(order);
        const std::string text = sectionText(c.family, {"Partial", order});
        const auto decoded = kit::WindowsSessionImport::decode(text, kit::WindowsSessionEncoding::utf8);
        ASSERT_EQ(decoded.archive.profiles().size(), 1u);
        EXPECT_EQ(decoded.archive.profiles()[0].connectionOptions().*c.field, c.completed);
    }
    EXPECT_EQ(cipherOrderLists().order, (std::vector<std::string>{"chacha20", "aesgcm", "WARN", "aes", "3des",
                                                                  "des", "blowfish", "arcfour"}));
}

TEST(WindowsOrderKit, TheCipherListsFollowTheStockOrder)
{
    const CipherOrderLists lists = cipherOrderLists();
    using Order = std::vector<std::string>;
    EXPECT_EQ(lists.warning,
              (Order{"WARN", "chacha20", "aesgcm", "aes", "3des", "des", "blowfish", "arcfour"}));
    EXPECT_EQ(lists.gcm, (Order{"aesgcm", "aes", "chacha20", "3des", "WARN", "des", "blowfish", "arcfour"}));
    EXPECT_EQ(lists.des, (Order{"des", "aes", "chacha20", "aesgcm", "3des", "WARN", "blowfish", "arcfour"}));
    EXPECT_EQ(lists.defaults,
              (Order{"aes", "chacha20", "aesgcm", "WARN", "3des", "des", "blowfish", "arcfour"}));
}

TEST(WindowsOrderKit, TheListAndNoticeTestsMatchWholeNamesAndBothPhrases)
{
    const std::vector<kit::ConnectionProfile> profiles{
        {"Orders", kit::ConnectionKind::ssh, "a", std::nullopt, "", "", 9600},
        {"Order", kit::ConnectionKind::raw, "b", std::nullopt, "", "", 9600},
        {"Order", kit::ConnectionKind::ssh, "c", std::nullopt, "", "", 9600}};
    ASSERT_NE(order_kit::profileNamed(profiles, "Order"), nullptr);
    EXPECT_EQ(order_kit::profileNamed(profiles, "Order")->host, "b");
    EXPECT_EQ(order_kit::profileNamed(profiles, "Orde"), nullptr);

    using Order = std::vector<std::string>;
    EXPECT_EQ(order_kit::excluding({"WARN", "ecdh", "rsa", "ecdh"}, {"WARN", "ecdh"}), Order{"rsa"});
    EXPECT_EQ(order_kit::nonEmpty({"", "a", "", "b"}), (Order{"a", "b"}));

    const auto notice = [](std::string message) {
        return kit::WindowsImportNotice{{}, "S", std::move(message)};
    };
    EXPECT_TRUE(order_kit::orderWarningNotice(Family::hostKey,
                                              notice("HostKey ordering puts rsa after the warning marker.")));
    EXPECT_FALSE(order_kit::orderWarningNotice(
        Family::cipher, notice("HostKey ordering puts rsa after the warning marker.")));
    EXPECT_FALSE(order_kit::orderWarningNotice(Family::kex, notice("KEX ordering is complete.")));
    EXPECT_TRUE(order_kit::ssh2DESNotice(notice("SSH2DES imports as Disabled.")));
    EXPECT_EQ(order_kit::noticeMessages({notice("a"), notice("b")}), (Order{"a", "b"}));

    const kit::SessionEvent out("Initialised AES-256 SDCTR outbound encryption",
                                kit::Date(std::chrono::seconds(0)));
    EXPECT_TRUE(order_kit::sdctrOutbound(out));
    EXPECT_FALSE(order_kit::sdctrInbound(out));
    EXPECT_TRUE(order_kit::cipherOutbound(out, "SDCTR"));
    EXPECT_FALSE(order_kit::cipherOutbound(out, "sdctr"));
    EXPECT_TRUE(order_kit::dataRekeyEvent(kit::SessionEvent("Initiating key re-exchange (too much data sent)",
                                                            kit::Date(std::chrono::seconds(0)))));
    const kit::SessionEvent group15(
        "Doing Diffie-Hellman key exchange with standard group 15 (3072-bit) and hash SHA-512",
        kit::Date(std::chrono::seconds(0)));
    EXPECT_TRUE(order_kit::keyExchangeEvent(group15, "standard group 15"));
    EXPECT_FALSE(order_kit::keyExchangeEvent(group15, "standard group 14"));
    EXPECT_FALSE(order_kit::keyExchangeEvent(
        kit::SessionEvent("Initialised standard group 15 cipher", kit::Date(std::chrono::seconds(0))),
        "standard group 15"));
}

} // namespace
