/*
 * Tool tips of outside text: Qt guesses at rich text in a tool tip, so hosts, paths, names and
 * messages go in escaped, shown as they are with their lines and spaces.
 */
#pragma once

#include <QString>

#include <string_view>

namespace app {

// None for an empty text, so no empty tip appears.
QString plainToolTip(const QString &text);
QString plainToolTip(std::string_view text);

} // namespace app
