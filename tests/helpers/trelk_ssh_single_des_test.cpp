/*
 * trelk's single DES against the verification driver's single-des server, as the single-DES
 * scenario meets it: the switch and the order on the transport line decide, a value left off the
 * line comes from the stored Default Settings, each connection carries its command past the data
 * re-keys, and single DES below the warning marker raises one weak-algorithm warning whose Cancel
 * ends the session before any output.
 */
#include "support/trelk_application.h"

#include "kit/records/transport_overrides.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using namespace trelktest;
using Order = std::vector<std::string>;

// 96 KiB, six times a 16K data limit, then the marker.
constexpr char bulkCommand[] = "head -c 98304 /dev/zero; sleep 0.5; printf 'SSH2_DES_OK\\n'";
constexpr char marker[] = "SSH2_DES_OK";
constexpr char desFirstText[] = "des,aes,chacha20,aesgcm,3des,WARN,blowfish,arcfour";
const Order desFirst{"des", "aes", "chacha20", "aesgcm", "3des", "WARN", "blowfish", "arcfour"};
const Order warnFirst{"WARN", "des", "aes", "chacha20", "aesgcm", "3des", "blowfish", "arcfour"};
const Order stock{"aes", "chacha20", "aesgcm", "3des", "WARN", "des", "blowfish", "arcfour"};

std::vector<std::string> loginTo(const sshtest::SingleDesServer &server)
{
    return {"-ssh",
            "-P",
            std::to_string(server.port()),
            "-T",
            "-noagent",
            "-l",
            "test",
            "-i",
            server.clientKeyPath(),
            "127.0.0.1",
            std::string(" ") + bulkCommand};
}

kit::TransportOverrides line(std::optional<bool> singleDes, std::optional<Order> order)
{
    kit::TransportOverrides t = withDataRekeys({});
    t.ssh2DES = singleDes;
    t.sshCipherOrder = std::move(order);
    return t;
}

class TrelkSshSingleDes : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server_ = new sshtest::SingleDesServer(); }
    static void TearDownTestSuite()
    {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(server_->running()) << "single-des server did not start"; }

    static sshtest::SingleDesServer *server_;
};

sshtest::SingleDesServer *TrelkSshSingleDes::server_ = nullptr;

TEST_F(TrelkSshSingleDes, TheLineOrElseTheStoredSettingsDecideAndTrafficSurvivesTheReexchanges)
{
    const char *desLabel = "single-DES CBC";
    const char *aesLabel = "AES-256 SDCTR";
    const struct {
        const char *name;
        std::optional<bool> singleDes;
        std::optional<Order> order;
        const char *stored; // the stored SSH2DES value; nullptr: no stored Default Settings
        const char *negotiated;
        const char *other;
    } cases[] = {
        {"on with des first on the line", true, desFirst, nullptr, desLabel, aesLabel},
        {"off on the line over stored on", false, desFirst, "1", aesLabel, desLabel},
        {"stored on, none on the line", std::nullopt, desFirst, "1", desLabel, aesLabel},
        {"stored off, none on the line", std::nullopt, desFirst, "0", aesLabel, desLabel},
        {"the stock order on the line over stored des first", true, stock, "1", aesLabel, desLabel},
        {"stored des first, no order on the line", true, std::nullopt, "0", desLabel, aesLabel},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        sshtest::TempDir storage;
        if (c.stored)
            writeDefaultSettings(storage.path(),
                                 {std::string("SSH2DES=") + c.stored, std::string("Cipher=") + desFirstText});
        TrelkApplication app;
        TrelkProcess trelk(loginTo(*server_), inStorage(nativeWith(line(c.singleDes, c.order)), storage),
                           true);
        trelk.onMessage = std::ref(app);
        EXPECT_EQ(trelk.waitExit(30000), 0) << events(trelk);
        EXPECT_NE(trelk.output().find(marker), std::string::npos) << trelk.output();
        EXPECT_EQ(cipherDifferences(trelk, c.negotiated, c.other), "") << events(trelk);
        EXPECT_TRUE(hasEvent(trelk, "Initiating key re-exchange (too much data")) << events(trelk);
        EXPECT_TRUE(app.warnings.empty());
    }
}

TEST_F(TrelkSshSingleDes, SingleDesBelowTheMarkerIsWarnedOnceAndCancelEndsBeforeOutput)
{
    TrelkApplication app;
    app.continueWarnings = false;
    TrelkProcess trelk(loginTo(*server_), nativeWith(line(true, warnFirst)), true);
    trelk.onMessage = std::ref(app);
    const std::optional<int> status = trelk.waitExit(30000);
    ASSERT_TRUE(status) << events(trelk);
    EXPECT_NE(*status, 0);
    ASSERT_EQ(app.warnings.size(), 1u) << events(trelk);
    EXPECT_EQ(app.warnings.front().kind, kit::SSHAlgorithmWarning::Kind::weakAlgorithm);
    EXPECT_EQ(trelk.output().find(marker), std::string::npos) << trelk.output();
}

} // namespace
