/*
 * SerialOptions: the line framing of a serial session (data bits, stop bits, parity, flow
 * control), held by a profile next to its device path and baud rate. The parity and flow-control
 * letters are what the connection helper's serial configuration argument uses.
 */
#pragma once

#include "kit/base/json_coding.h"
#include "kit/base/tabled_enum.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace kit {

enum class SerialParity { none, odd, even };

template <>
struct EnumTable<SerialParity> {
    static constexpr std::array<ArgumentRow<SerialParity>, 3> rows{{
        {SerialParity::none, "None", "n"},
        {SerialParity::odd, "Odd", "o"},
        {SerialParity::even, "Even", "e"},
    }};
};

enum class SerialFlowControl { none, xonXoff, rtsCts };

template <>
struct EnumTable<SerialFlowControl> {
    static constexpr std::array<ArgumentRow<SerialFlowControl>, 3> rows{{
        {SerialFlowControl::none, "None", "N"},
        {SerialFlowControl::xonXoff, "XON/XOFF", "X"},
        {SerialFlowControl::rtsCts, "RTS/CTS", "R"},
    }};
};

struct SerialOptions {
    std::int64_t dataBits = 8;
    std::int64_t stopBits = 1;
    SerialParity parity = SerialParity::none;
    SerialFlowControl flowControl = SerialFlowControl::none;

    // 5-8 data bits and 1 or 2 stop bits; one sentence for both. Throws ProfileError.
    void validate() const;

    // All four keys are written and required; decoding does not check the ranges.
    static SerialOptions fromJson(const Json &j, const std::string &path = {});
    Json toJson() const;

    friend bool operator==(const SerialOptions &, const SerialOptions &) = default;
};

} // namespace kit
