/*
 * The Windows key-exchange order scenario's orders without a server: the front, warning and
 * backend default orders from the stock list, and the front order through the export and the
 * Windows conversion unchanged.
 */
#include "app/verification/windowsimport/windows_kex_phase.h"

#include "app/verification/core/data_rekey_session.h"

#include "kit/records/ssh_algorithm_orders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace app::verification;
using Order = std::vector<std::string>;

TEST(WindowsKexPhase, TheThreeOrdersComeFromTheStockList)
{
    ASSERT_EQ(kit::SSHKexOrder.identifiers(),
              (Order{"ntru-curve25519", "mlkem-curve25519", "mlkem-nist", "ecdh", "dh-gex-sha1",
                     "dh-group18-sha512", "dh-group17-sha512", "dh-group16-sha512", "dh-group15-sha512",
                     "dh-group14-sha1", "rsa", "WARN", "dh-group1-sha1"}));
    const KexOrderLists lists = kexOrderLists();
    EXPECT_EQ(lists.front,
              (Order{"dh-group14-sha1", "ntru-curve25519", "mlkem-curve25519", "mlkem-nist", "ecdh",
                     "dh-gex-sha1", "dh-group18-sha512", "dh-group17-sha512", "dh-group16-sha512",
                     "dh-group15-sha512", "rsa", "WARN", "dh-group1-sha1"}));
    EXPECT_EQ(lists.warning,
              (Order{"WARN", "ecdh", "ntru-curve25519", "mlkem-curve25519", "mlkem-nist", "dh-gex-sha1",
                     "dh-group18-sha512", "dh-group17-sha512", "dh-group16-sha512", "dh-group15-sha512",
                     "dh-group14-sha1", "rsa", "dh-group1-sha1"}));
    EXPECT_EQ(lists.backend,
              (Order{"ecdh", "ntru-curve25519", "mlkem-curve25519", "mlkem-nist", "dh-gex-sha1",
                     "dh-group18-sha512", "dh-group17-sha512", "dh-group16-sha512", "dh-group15-sha512",
                     "dh-group14-sha1", "rsa", "WARN", "dh-group1-sha1"}));
}

TEST(WindowsKexPhase, TheImportedOrdersAreTheExportedOnes)
{
    const order_kit::Fixture fixture{{2222, "/k/user", "SHA256:" + std::string(42, 'F') + "A", "/k"}, ""};
    const kit::ConnectionProfile base = pinnedDataRekeyProfile("KEX order", fixture.pin, windowsKexMarker);
    const KexOrderLists lists = kexOrderLists();
    const std::string text =
        order_kit::exportText(order_kit::Family::kex, fixture, base, kexOrderSections(lists));
    const std::vector<kit::ConnectionProfile> profiles =
        kit::WindowsSessionImport::decode(text, kit::WindowsSessionEncoding::utf8).archive.profiles();
    ASSERT_EQ(profiles.size(), 4u) << "the invalid section is skipped";
    const kit::ConnectionProfile *order = order_kit::profileNamed(profiles, "Order");
    const kit::ConnectionProfile *warning = order_kit::profileNamed(profiles, "Warning");
    const kit::ConnectionProfile *missing = order_kit::profileNamed(profiles, "Missing");
    ASSERT_TRUE(order && warning && missing);
    EXPECT_EQ(order->connectionOptions().sshKexOrder, lists.front);
    EXPECT_EQ(warning->connectionOptions().sshKexOrder, lists.warning);
    EXPECT_EQ(missing->connectionOptions().sshKexOrder, std::nullopt);
    EXPECT_EQ(order->connectionOptions().remoteCommand, base.connectionOptions().remoteCommand);
}

} // namespace
