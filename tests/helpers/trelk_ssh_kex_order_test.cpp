/*
 * trelk's key-exchange order against OpenSSH sshd started by the test, as the key-exchange order
 * scenario meets it: dh-group14-sha1 first negotiates a Diffie-Hellman exchange and re-keys by
 * data without a warning; WARN then ecdh negotiates ECDH, which raises one weak-algorithm
 * warning across the data re-keys too. The identifiers this build lacks are skipped with an
 * event line, not faked.
 */
#include "support/shared_sshd_test.h"
#include "support/trelk_application.h"

#include "kit/records/ssh_algorithm_orders.h"
#include "kit/records/transport_overrides.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace trelktest;
using Order = std::vector<std::string>;

constexpr char bulkCommand[] = "head -c 98304 /dev/zero; echo KEX_DONE";

// `first` ahead of the stock order, which keeps the rest as it stands.
Order leading(const Order &first)
{
    Order order = first;
    for (const std::string &identifier : kit::SSHKexOrder.identifiers())
        if (std::find(first.begin(), first.end(), identifier) == first.end())
            order.push_back(identifier);
    return order;
}

class TrelkSshKexOrder : public sshtest::SharedSshdTest {};

TEST_F(TrelkSshKexOrder, GroupFourteenFirstIsDiffieHellmanAndWarnFirstWarnsOnce)
{
    const struct {
        const char *name;
        Order order;
        const char *negotiated;
        std::size_t warnings;
    } cases[] = {
        {"dh-group14-sha1 first", leading({"dh-group14-sha1"}),
         "Diffie-Hellman key exchange with standard group 14", 0},
        {"WARN, then ecdh", leading({"WARN", "ecdh"}), "ECDH key exchange", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        sshtest::TempDir storage;
        kit::TransportOverrides t = withDataRekeys(ed25519Only());
        t.sshKexOrder = c.order;
        TrelkApplication app;
        TrelkProcess trelk(keyLoginTo(*server_, bulkCommand), inStorage(nativeWith(t), storage), true);
        trelk.onMessage = std::ref(app);
        EXPECT_EQ(trelk.waitExit(30000), 0) << events(trelk);
        EXPECT_NE(trelk.output().find("KEX_DONE"), std::string::npos);
        EXPECT_TRUE(hasEvent(trelk, c.negotiated)) << events(trelk);
        // The scenario's check means something only if ECDH never says Diffie-Hellman.
        EXPECT_EQ(hasEvent(trelk, "Diffie-Hellman"), c.warnings == 0) << events(trelk);
        EXPECT_TRUE(hasEvent(trelk, "\"ntru-curve25519\" is not available in this build; skipped"))
            << events(trelk);
        EXPECT_TRUE(hasEvent(trelk, "Initiating key re-exchange (too much data")) << events(trelk);
        ASSERT_EQ(app.warnings.size(), c.warnings);
        for (const kit::SSHAlgorithmWarning &warning : app.warnings)
            EXPECT_EQ(warning.kind, kit::SSHAlgorithmWarning::Kind::weakAlgorithm);
    }
}

} // namespace
