/*
 * The category-to-page table: every category of the tree, the shared pages, and the texts that
 * get the unavailable notice.
 */
#include "app/settings/configuration_page.h"

#include "app/config/configuration_node.h"

#include <gtest/gtest.h>

namespace {

using app::ConfigurationPage;
using P = ConfigurationPage;

TEST(ConfigurationPage, EveryCategoryOfTheTree)
{
    const std::pair<const char *, ConfigurationPage> expected[] = {
        {"Session", P::session},
        {"Session/Logging", P::logging},
        {"Terminal", P::terminal},
        {"Terminal/Keyboard", P::keyboard},
        {"Terminal/Bell", P::terminal},
        {"Terminal/Features", P::terminal},
        {"Window", P::terminal},
        {"Window/Appearance", P::appearance},
        {"Window/Behaviour", P::terminal},
        {"Window/Translation", P::translation},
        {"Window/Selection", P::selection},
        {"Window/Selection/Copy", P::copy},
        {"Window/Colours", P::colours},
        {"Connection", P::connection},
        {"Connection/Data", P::data},
        {"Connection/Proxy", P::proxy},
        {"Connection/Telnet", P::telnet},
        {"Connection/Rlogin", P::rlogin},
        {"Connection/SSH", P::connection},
        {"Connection/SSH/Kex", P::rekey},
        {"Connection/SSH/Host keys", P::hostKeys},
        {"Connection/SSH/Cipher", P::cipherOrder},
        {"Connection/SSH/Auth", P::connection},
        {"Connection/SSH/Auth/Credentials", P::credentials},
        {"Connection/SSH/Auth/GSSAPI", P::unavailable},
        {"Connection/SSH/TTY", P::connection},
        {"Connection/SSH/X11", P::unavailable},
        {"Connection/SSH/Tunnels", P::forwarding},
        {"Connection/SSH/Bugs", P::unavailable},
        {"Connection/Serial", P::serial},
    };
    ASSERT_EQ(std::size(expected), app::ConfigurationNode::paths().size());
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(expected[i].first, app::ConfigurationNode::paths()[i]);
        EXPECT_EQ(app::configurationPageFor(expected[i].first), expected[i].second) << expected[i].first;
    }
}

TEST(ConfigurationPage, MatchingIsExact)
{
    for (const char *other : {"", "session", "Session/", "/Session", "Terminal/keyboard",
                              "Connection/SSH/Host Keys", "Window/Colours ", "Elsewhere"})
        EXPECT_EQ(app::configurationPageFor(other), P::unavailable) << other;
}

} // namespace
