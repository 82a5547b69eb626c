/*
 * The display filters of display_text.h, as forms of the peer-text filter: unsafe scalars
 * removed, an ill-formed sequence shown as U+FFFD.
 */
#include "kit/text/display_text.h"

namespace kit {

std::string safeSSHDisplayText(std::string_view utf8) { return common::cleanPeerText(utf8, {.lines = true}); }

std::string singleLineDisplayText(std::string_view utf8, std::size_t maximumScalars)
{
    return common::cleanPeerText(utf8, {.maxScalars = maximumScalars});
}

} // namespace kit
