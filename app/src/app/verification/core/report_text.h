/*
 * The plain forms that report lines write values in: a decimal number that always shows its
 * fraction ("14.0"), a text quoted with its specials escaped, a list of texts or of whole
 * numbers in brackets, and a rectangle as its origin and size in parentheses.
 */
#pragma once

#include <QRectF>

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace app::verification {

// The shortest digits that read back as the value, with ".0" added to a whole number: 14 is
// "14.0", 0.5 is "0.5".
std::string decimalText(double value);

// In double quotes; backslash, both quotes, NUL, tab, line feed and carriage return as their
// backslash escapes, other control characters (C0, DEL, C1) as \u{HEX}, everything else as it
// stands.
std::string quotedText(std::string_view utf8);

// ["a", "b"]: each text quoted, separated by a comma and a blank.
std::string quotedList(std::span<const std::string> texts);
// [83, 91]
std::string numberList(std::span<const int> numbers);
// "true" or "false".
std::string truthText(bool value);

// (x, y, width, height), each a decimalText.
std::string rectText(const QRectF &rect);

} // namespace app::verification
