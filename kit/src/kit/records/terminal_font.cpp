/*
 * Validation and JSON coding of TerminalFont (terminal_font.h).
 */
#include "kit/records/terminal_font.h"

#include "kit/base/profile_error.h"
#include "text/peer_text.h"

#include <cmath>

namespace kit {

void TerminalFont::validate() const
{
    if (!std::isfinite(size) || size < 6 || size > 72)
        throw ProfileError("Font size must be between 6 and 72 points.");
    if (name.size() > 200 || common::containsUnsafeDisplayScalar(name))
        throw ProfileError("Choose a font name of at most 200 UTF-8 bytes without control characters.");
}

TerminalFont TerminalFont::fromJson(const Json &j, const std::string &path)
{
    JsonObject o(j, path);
    return {o.required<std::string>("name"), o.required<double>("size")};
}

Json TerminalFont::toJson() const { return {{"name", name}, {"size", size}}; }

} // namespace kit
