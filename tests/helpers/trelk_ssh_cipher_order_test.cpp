/*
 * trelk's cipher order against OpenSSH sshd started by the test, as the cipher-order scenario
 * meets it: an order on the transport line decides the negotiated cipher both ways, an order
 * only in the stored Default Settings decides it when the line has none, and a cipher below the
 * warning marker raises one weak-algorithm warning, across the data re-keys too.
 */
#include "support/shared_sshd_test.h"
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
constexpr char bulkCommand[] = "head -c 98304 /dev/zero; echo CIPHER_DONE";

class TrelkSshCipherOrder : public sshtest::SharedSshdTest {};

TEST_F(TrelkSshCipherOrder, TheLineOrElseTheStoredOrderDecidesAndAWeakCipherIsWarnedOnce)
{
    const Order chachaFirst{"chacha20", "aes", "aesgcm", "3des", "WARN", "des", "blowfish", "arcfour"};
    const Order warnFirst{"WARN", "chacha20", "aes", "aesgcm", "3des", "des", "blowfish", "arcfour"};
    const char *storedAes = "aes,chacha20,aesgcm,3des,WARN,des,blowfish,arcfour";
    const char *storedChaCha = "chacha20,aes,aesgcm,3des,WARN,des,blowfish,arcfour";
    const struct {
        const char *name;
        std::optional<Order> line;
        const char *stored; // nullptr: no stored Default Settings
        const char *negotiated;
        const char *other;
        std::size_t warnings;
    } cases[] = {
        {"chacha20 first on the line over stored aes", chachaFirst, storedAes, "ChaCha20", "AES", 0},
        {"aes first stored, none on the line", std::nullopt, storedAes, "AES", "ChaCha20", 0},
        {"chacha20 first stored, none on the line", std::nullopt, storedChaCha, "ChaCha20", "AES", 0},
        {"WARN first on the line", warnFirst, nullptr, "ChaCha20", "AES", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        sshtest::TempDir storage;
        if (c.stored)
            writeDefaultSettings(storage.path(), {"Present=1", std::string("Cipher=") + c.stored});
        kit::TransportOverrides t = withDataRekeys(ed25519Only());
        t.sshCipherOrder = c.line;
        TrelkApplication app;
        TrelkProcess trelk(keyLoginTo(*server_, bulkCommand), inStorage(nativeWith(t), storage), true);
        trelk.onMessage = std::ref(app);
        EXPECT_EQ(trelk.waitExit(30000), 0) << events(trelk);
        EXPECT_NE(trelk.output().find("CIPHER_DONE"), std::string::npos);
        EXPECT_EQ(cipherDifferences(trelk, c.negotiated, c.other), "") << events(trelk);
        EXPECT_TRUE(hasEvent(trelk, "Initiating key re-exchange (too much data")) << events(trelk);
        ASSERT_EQ(app.warnings.size(), c.warnings);
        for (const kit::SSHAlgorithmWarning &warning : app.warnings)
            EXPECT_EQ(warning.kind, kit::SSHAlgorithmWarning::Kind::weakAlgorithm);
    }
}

} // namespace
