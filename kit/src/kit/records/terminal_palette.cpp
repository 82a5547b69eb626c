/*
 * Lookups over the tables of terminal_palette.h.
 */
#include "kit/records/terminal_palette.h"

#include <algorithm>

namespace kit {

bool isSupportedEncoding(std::string_view name)
{
    return std::ranges::find(supportedEncodings, name) != supportedEncodings.end();
}

} // namespace kit
