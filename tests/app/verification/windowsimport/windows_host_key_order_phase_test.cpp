/*
 * The Windows host-key order scenario's pieces that need no server: the four host-key lists from
 * the stock order, and the tests a fixture's cached key must pass before it becomes the trust
 * file.
 */
#include "app/verification/windowsimport/windows_host_key_order_phase.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using app::verification::cachedKeyPlantable;
using Order = std::vector<std::string>;

TEST(WindowsHostKeyOrderPhase, TheFourListsComeFromTheStockOrder)
{
    const app::verification::HostKeyOrderLists lists = app::verification::hostKeyOrderLists();
    EXPECT_EQ(lists.rsaFirst, (Order{"rsa", "ed448", "ed25519", "ecdsa", "dsa", "WARN"}));
    EXPECT_EQ(lists.warnFirst, (Order{"WARN", "rsa", "ed448", "ed25519", "ecdsa", "dsa"}));
    EXPECT_EQ(lists.cachedWarning, (Order{"ed25519", "WARN", "rsa", "ed448", "ecdsa", "dsa"}));
    EXPECT_EQ(lists.completed, (Order{"ed448", "ed25519", "rsa", "WARN", "ecdsa", "dsa"}));
}

TEST(WindowsHostKeyOrderPhase, OnlyOneRsaLineForThisHostAndPortUpTo4096BytesIsPlanted)
{
    const std::string line = "rsa2@2222:127.0.0.1 0x10001,0xc0ffee";
    const auto padded = [&line](std::size_t bytes) { return line + std::string(bytes - line.size(), 'f'); };
    const struct {
        const char *name;
        std::string key;
        bool planted;
    } cases[] = {
        {"the line", line, true},
        {"a trailing line feed", line + "\n", true},
        {"two trailing line feeds", line + "\n\n", true},
        {"4096 bytes", padded(4096), true},
        {"4097 bytes", padded(4097), false},
        {"another host", "rsa2@2222:127.0.0.2 0x10001,0xc0ffee", false},
        {"another port", "rsa2@2223:127.0.0.1 0x10001,0xc0ffee", false},
        {"another key type", "ssh-ed25519@2222:127.0.0.1 0x10001,0xc0ffee", false},
        {"no blank after the host", "rsa2@2222:127.0.0.1", false},
        {"a second line", line + "\nrsa2@2222:127.0.0.1 0x3,0x5", false},
        {"a second piece after a form feed", line + "\fmore", false},
        {"a second piece after a line separator", line + "\xE2\x80\xA8more", false},
        {"a trailing carriage return", line + "\r", false},
        {"a carriage return line end", line + "\r\n", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(cachedKeyPlantable(c.key, 2222), c.planted) << c.name;
}

} // namespace
