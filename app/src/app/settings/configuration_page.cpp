/*
 * The category-to-page table of the configuration window.
 */
#include "app/settings/configuration_page.h"

#include <array>
#include <utility>

namespace app {

namespace {

using P = ConfigurationPage;

constexpr std::array<std::pair<std::string_view, ConfigurationPage>, 27> pageTable{{
    {"Session", P::session},
    {"Session/Logging", P::logging},
    {"Terminal", P::terminal},
    {"Terminal/Bell", P::terminal},
    {"Terminal/Features", P::terminal},
    {"Window", P::terminal},
    {"Window/Behaviour", P::terminal},
    {"Terminal/Keyboard", P::keyboard},
    {"Window/Appearance", P::appearance},
    {"Window/Selection", P::selection},
    {"Window/Selection/Copy", P::copy},
    {"Window/Translation", P::translation},
    {"Window/Colours", P::colours},
    {"Connection", P::connection},
    {"Connection/SSH", P::connection},
    {"Connection/SSH/Auth", P::connection},
    {"Connection/SSH/TTY", P::connection},
    {"Connection/SSH/Kex", P::rekey},
    {"Connection/SSH/Cipher", P::cipherOrder},
    {"Connection/SSH/Host keys", P::hostKeys},
    {"Connection/Proxy", P::proxy},
    {"Connection/Rlogin", P::rlogin},
    {"Connection/Telnet", P::telnet},
    {"Connection/SSH/Tunnels", P::forwarding},
    {"Connection/Data", P::data},
    {"Connection/SSH/Auth/Credentials", P::credentials},
    {"Connection/Serial", P::serial},
}};

} // namespace

ConfigurationPage configurationPageFor(std::string_view category)
{
    for (const auto &[path, page] : pageTable)
        if (path == category)
            return page;
    return ConfigurationPage::unavailable;
}

} // namespace app
