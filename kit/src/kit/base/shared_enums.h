/*
 * The enumerations that a saved session, its connection options and its forwarding rules share:
 * the protocol (ConnectionKind), the window's fate when the session ends (CloseOnExit) and the IP
 * address family (AddressFamily). Raw values are the stored and shown texts (tabled_enum.h).
 */
#pragma once

#include "kit/base/tabled_enum.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace kit {

enum class ConnectionKind { ssh, serial, raw, telnet, rlogin };

struct ConnectionKindRow {
    ConnectionKind value;
    std::string_view raw;
    std::int64_t defaultPort; // 0 for Serial, which has no port
    std::int64_t startingPort; // what a new or switched profile gets: Serial starts at 22
    bool isPlaintext;
    std::string_view argument; // the connection helper's protocol switch
};

template <>
struct EnumTable<ConnectionKind> {
    static constexpr std::array<ConnectionKindRow, 5> rows{{
        {ConnectionKind::ssh, "SSH", 22, 22, false, "-ssh"},
        {ConnectionKind::serial, "Serial", 0, 22, false, "-serial"},
        {ConnectionKind::raw, "Raw", 23, 23, true, "-raw"},
        {ConnectionKind::telnet, "Telnet", 23, 23, true, "-telnet"},
        {ConnectionKind::rlogin, "Rlogin", 513, 513, true, "-rlogin"},
    }};
};

constexpr std::int64_t defaultPort(ConnectionKind k) { return rowOf(k).defaultPort; }
constexpr std::int64_t startingPort(ConnectionKind k) { return rowOf(k).startingPort; }
constexpr bool isPlaintext(ConnectionKind k) { return rowOf(k).isPlaintext; }

enum class CloseOnExit { always, never, clean };

template <>
struct EnumTable<CloseOnExit> {
    static constexpr std::array<RawRow<CloseOnExit, std::string_view>, 3> rows{{
        {CloseOnExit::always, "Always"},
        {CloseOnExit::never, "Never"},
        {CloseOnExit::clean, "Only on clean exit"},
    }};
};

enum class AddressFamily { backendDefault, ipv4, ipv6 };

template <>
struct EnumTable<AddressFamily> {
    static constexpr std::array<OptionRow<AddressFamily>, 3> rows{{
        {AddressFamily::backendDefault, "Backend default", std::nullopt},
        {AddressFamily::ipv4, "IPv4", "-4"},
        {AddressFamily::ipv6, "IPv6", "-6"},
    }};
};

} // namespace kit
