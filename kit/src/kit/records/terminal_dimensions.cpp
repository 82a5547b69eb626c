/*
 * The checked constructor and JSON coding of TerminalDimensions (terminal_dimensions.h).
 */
#include "kit/records/terminal_dimensions.h"

#include "kit/base/profile_error.h"

namespace kit {

TerminalDimensions::TerminalDimensions(std::int64_t columns, std::int64_t rows)
    : columns_(columns), rows_(rows)
{
    if (!columnRange.contains(columns))
        throw ProfileError("TermWidth must be between 2 and 1000 columns.");
    if (!rowRange.contains(rows))
        throw ProfileError("TermHeight must be between 2 and 500 rows.");
}

TerminalDimensions TerminalDimensions::fromJson(const Json &j, const std::string &path)
{
    JsonObject o(j, path);
    return {o.required<std::int64_t>("columns"), o.required<std::int64_t>("rows")};
}

Json TerminalDimensions::toJson() const { return {{"columns", columns_}, {"rows", rows_}}; }

} // namespace kit
