/*
 * ISO 8601 text of a date (iso8601_date.h), from the C library's UTC calendar.
 */
#include "kit/base/iso8601_date.h"

#include <ctime>

namespace kit {

std::string iso8601Text(Date date)
{
    auto seconds = std::chrono::floor<std::chrono::seconds>(date.time_since_epoch()).count();
    std::time_t time = static_cast<std::time_t>(seconds);
    std::tm calendar{};
    gmtime_r(&time, &calendar);
    char text[32];
    std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &calendar);
    return {text, length};
}

} // namespace kit
