/*
 * The preferred-first order over the stock host-key and cipher orders: the preferred identifier
 * leads, every other keeps its place, and one already first, or the warning marker, moves
 * nothing else.
 */
#include "app/verification/core/preferred_order.h"

#include "kit/records/ssh_algorithm_orders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Order = std::vector<std::string>;

TEST(PreferredOrder, ThePreferredLeadsAndTheRestKeepTheirPlaces)
{
    const Order hostKeys = kit::SSHHostKeyOrder.identifiers();
    const struct {
        const char *preferred;
        Order base;
        Order order;
    } cases[] = {
        {"rsa", hostKeys, {"rsa", "ed448", "ed25519", "ecdsa", "dsa", "WARN"}},
        {"ed25519", hostKeys, {"ed25519", "ed448", "ecdsa", "rsa", "dsa", "WARN"}},
        {"ecdsa", hostKeys, {"ecdsa", "ed448", "ed25519", "rsa", "dsa", "WARN"}},
        {"ed448", hostKeys, hostKeys},
        {"WARN", hostKeys, {"WARN", "ed448", "ed25519", "ecdsa", "rsa", "dsa"}},
        {"des",
         kit::SSHCipherOrder.identifiers(),
         {"des", "aes", "chacha20", "aesgcm", "3des", "WARN", "blowfish", "arcfour"}},
        {"WARN",
         {"des", "aes", "chacha20", "aesgcm", "3des", "WARN", "blowfish", "arcfour"},
         {"WARN", "des", "aes", "chacha20", "aesgcm", "3des", "blowfish", "arcfour"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(app::verification::preferredFirst(c.preferred, c.base), c.order) << c.preferred;
}

} // namespace
