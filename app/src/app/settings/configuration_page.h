/*
 * ConfigurationPage: which panel or settings page serves a category of the configuration window.
 * The table is an exact, case-sensitive match on the category path; every other text, the three
 * categories this build lacks included, gets the unavailable notice. config/panel_dispatch.h builds
 * the chosen page.
 */
#pragma once

#include <string_view>

namespace app {

enum class ConfigurationPage {
    session,
    logging,
    terminal, // Terminal, Terminal/Bell, Terminal/Features, Window, Window/Behaviour
    keyboard,
    appearance,
    selection,
    copy,
    translation,
    colours,
    connection, // Connection, Connection/SSH, Connection/SSH/Auth, Connection/SSH/TTY
    rekey,
    cipherOrder,
    hostKeys,
    proxy,
    rlogin,
    telnet,
    forwarding,
    data,
    credentials,
    serial,
    unavailable,
};

ConfigurationPage configurationPageFor(std::string_view category);

} // namespace app
