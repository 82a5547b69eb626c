/*
 * Validation and JSON coding of SerialOptions (serial_options.h).
 */
#include "kit/records/serial_options.h"

#include "kit/base/profile_error.h"

namespace kit {

void SerialOptions::validate() const
{
    if (dataBits < 5 || dataBits > 8 || stopBits < 1 || stopBits > 2)
        throw ProfileError("Choose 5–8 data bits and 1 or 2 stop bits for a Linux serial connection.");
}

SerialOptions SerialOptions::fromJson(const Json &j, const std::string &path)
{
    JsonObject o(j, path);
    return {
        o.required<std::int64_t>("dataBits"),
        o.required<std::int64_t>("stopBits"),
        o.required<SerialParity>("parity"),
        o.required<SerialFlowControl>("flowControl"),
    };
}

Json SerialOptions::toJson() const
{
    return {
        {"dataBits", dataBits},
        {"stopBits", stopBits},
        {"parity", encodeJson(parity)},
        {"flowControl", encodeJson(flowControl)},
    };
}

} // namespace kit
