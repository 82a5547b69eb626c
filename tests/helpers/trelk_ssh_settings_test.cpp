/*
 * trelk's SSH settings in process: the rekey limits from the stored defaults, the transport line
 * over them, and "0" switching a trigger off, as the login hands them to the transport.
 */
#include <gtest/gtest.h>

#include "support/sshd_server.h"
#include "support/trelk_harness.h"
#include "route/ssh_settings.h"

namespace {

using namespace std::chrono_literals;

TEST(TrelkSshSettings, RekeyLimitsComeFromTheDefaultsThenTheTransportLine)
{
    struct Case {
        const char *name;
        std::vector<std::string> stored; // empty: no Default Settings file
        std::optional<std::string> minutes, data;
        std::chrono::minutes time;
        std::uint64_t bytes;
    } cases[] = {
        {"built-in defaults", {}, std::nullopt, std::nullopt, 60min, 1ull << 30},
        {"stored limits", {"RekeyTime=1", "RekeyBytes=64K"}, std::nullopt, std::nullopt, 1min, 64 * 1024},
        {"the transport line over them", {"RekeyTime=1", "RekeyBytes=64K"}, "5", "2M", 5min, 2ull << 20},
        {"0 switches each trigger off", {"RekeyTime=1", "RekeyBytes=64K"}, "0", "0", 0min, 0},
        {"stored 0 too", {"RekeyTime=0", "RekeyBytes=0"}, std::nullopt, std::nullopt, 0min, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sshtest::TempDir storage;
        trelktest::ScopedEnv folder("ZIVADURO", storage.path());
        if (!c.stored.empty())
            trelktest::writeDefaultSettings(storage.path(), c.stored);
        helper::StoredDefaults defaults;
        kit::TransportOverrides transport;
        transport.sshRekeyMinutes = c.minutes;
        transport.sshRekeyData = c.data;
        route::SshSettings s = route::SshSettings::resolve(helper::CommandLine{}, transport, defaults);
        EXPECT_EQ(s.rekeyTime, c.time);
        EXPECT_EQ(s.rekeyBytes, c.bytes);
    }
}

} // namespace
