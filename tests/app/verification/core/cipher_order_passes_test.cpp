/*
 * The passes both cipher-order scenarios run, through AppModel::connect with a fake connection
 * helper that plays recorded event lines, a warning and terminal output: the helper's stored order
 * must show its cipher both ways, and a cancelled warning must end the session before its cipherMarker
 * with no trust file. Also the event-log groups of one cipher without a session.
 */
#include "app/verification/core/cipher_order_passes.h"

#include "../../model/fake_helper.h"
#include "../../window/prompt_test_support.h"
#include "../defaultselftest/check_group_harness.h"

#include "app/application/app_model.h"
#include "app/verification/core/helper_default_settings.h"

#include "kit/trust/host_key_trust_store.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace app::verification;
using Steps = std::vector<std::string>;

constexpr char cipherMarker[] = "CIPHER_ORDER_OK";
const std::string aesOutbound = "Initialised AES-256 SDCTR outbound encryption";
const std::string aesInbound = "Initialised AES-256 SDCTR inbound encryption";
const std::string rekeyLine = "Initiating key re-exchange (too much data received: 16384 bytes)";

std::string loggedLine(std::string text)
{
    return app_test::sendStep(kit::HelperMessage::Event{std::move(text)});
}

class CipherOrderPasses : public testing::Test {
protected:
    CipherOrderPasses() { kit_test::writeFile(folder / "user", "key"); }

    // Every start of the helper plays these steps, whatever its arguments; the last must end it.
    void play(const Steps &steps) const
    {
        Steps command{"/usr/bin/python3", app_test::fakeHelper, (folder / "report").string()};
        command.insert(command.end(), steps.begin(), steps.end());
        helper.continueWith(command);
    }

    kit::ConnectionProfile profile() const
    {
        return dataRekeyProfile("Cipher order", 2222, (folder / "user").string(), cipherMarker);
    }

    // The pass run on a model of its own; what it threw, if anything.
    std::optional<std::string> run(const std::function<app::Task<>(app::AppModel &)> &pass)
    {
        const app_test::CheckGroupReport report = app_test::runCheckGroupWithHelper(
            [&](app::AppModel &model, const Check &) -> app::Task<> {
                // Read before the model's private world goes, whatever the pass threw.
                const auto readSettings = [&] {
                    settings = kit_test::readFile(helperDefaultSettingsFile(model.storageDirectory()));
                };
                try {
                    app::Task<> passing = pass(model);
                    co_await passing;
                } catch (...) {
                    readSettings();
                    throw;
                }
                readSettings();
            },
            helper.directory());
        EXPECT_TRUE(report.finished);
        return report.thrown;
    }

    kit_test::TemporaryFolder folder;
    app_test::FakeHelper helper{folder.path()};
    std::string settings; // the helper's stored Default Settings the pass left
};

TEST_F(CipherOrderPasses, TheStoredOrderMustShowItsCipherBothWays)
{
    const struct {
        const char *name;
        Steps logged;
        std::optional<std::string> thrown;
    } cases[] = {
        {"both ways", {loggedLine(aesOutbound), loggedLine(aesInbound)}, std::nullopt},
        {"outbound only",
         {loggedLine(aesOutbound), loggedLine(rekeyLine)},
         "Cipher backend inheritance lost"},
        {"another cipher",
         {loggedLine("Initialised ChaCha20-Poly1305 outbound encryption"),
          loggedLine("Initialised ChaCha20-Poly1305 inbound encryption")},
         "Cipher backend inheritance lost"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Steps steps{loggedLine("Access granted")};
        steps.insert(steps.end(), c.logged.begin(), c.logged.end());
        steps.insert(steps.end(), {std::string("print:") + cipherMarker, "exit:0"});
        play(steps);
        EXPECT_EQ(run([&](app::AppModel &model) {
                      return inheritStoredCipherOrder(model, profile(), cipherMarker, "AES-256 SDCTR");
                  }),
                  c.thrown);
        // Written before the launch, for the helper to read as it starts.
        EXPECT_EQ(settings, "Present=1\nCipher=aes,chacha20,aesgcm,3des,WARN,des,blowfish,arcfour\n");
    }
}

TEST_F(CipherOrderPasses, ACancelledWarningEndsBeforeTheMarkerAndTrustsNothing)
{
    const std::string warning = app_test::sendStep(app_test::algorithmWarning(7));
    const struct {
        const char *name;
        Steps afterAnswer;
        bool trustFile;
        std::optional<std::string> thrown;
    } cases[] = {
        {"ended at the answer", {"exit:1"}, false, std::nullopt},
        {"the cipherMarker printed after Cancel",
         {std::string("print:") + cipherMarker, "exit:0"},
         false,
         "Cipher Cancel continued or trust changed"},
        {"a trust file beside it", {"exit:1"}, true, "Cipher Cancel continued or trust changed"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Steps steps{warning, "reply"};
        steps.insert(steps.end(), c.afterAnswer.begin(), c.afterAnswer.end());
        play(steps);
        EXPECT_EQ(run([&](app::AppModel &model) {
                      if (c.trustFile) {
                          prepareHelperSessionsFolder(model.storageDirectory());
                          kit_test::writeFile(
                              model.storageDirectory() / kit::HostKeyTrustStore::trustFileName, "");
                      }
                      return cancelWarnedCipherOrder(model, profile(), cipherMarker);
                  }),
                  c.thrown);
        // The sheet's first button answered the warning.
        EXPECT_NE(kit_test::readFile(folder / "report").find("reply "), std::string::npos);
    }
}

TEST(CipherOrderGroups, OnlyOneCipherNamedBothWaysBesideADataReExchangeCounts)
{
    const std::string chachaOut = "Initialised ChaCha20-Poly1305 outbound encryption";
    const std::string chachaIn = "Initialised ChaCha20-Poly1305 inbound encryption";
    const struct {
        const char *name;
        std::vector<std::string> messages;
        bool chacha, aes;
    } cases[] = {
        {"an empty log", {}, false, false},
        {"both ways and the re-exchange, in any order",
         {rekeyLine, chachaIn, "Access granted", chachaOut},
         true,
         false},
        {"both ways without the re-exchange",
         {chachaOut, chachaIn, "Initiating key re-exchange (timeout)"},
         false,
         false},
        {"one way only", {chachaOut, rekeyLine}, false, false},
        {"the cipher and the direction in different lines",
         {"Initialised ChaCha20-Poly1305", "outbound encryption", chachaIn, rekeyLine},
         false,
         false},
        {"another case", {"Initialised chacha20 outbound encryption", chachaIn, rekeyLine}, false, false},
        {"AES both ways", {aesOutbound, aesInbound, rekeyLine}, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        kit::SessionEventLog log;
        for (const std::string &message : c.messages)
            log.append(message, kit::Date(std::chrono::seconds(0)));
        EXPECT_EQ(loggedEach(log, negotiatedBothWays("ChaCha20")) && loggedDataRekey(log), c.chacha);
        EXPECT_EQ(loggedEach(log, negotiatedBothWays("AES")) && loggedDataRekey(log), c.aes);
    }
}

} // namespace
