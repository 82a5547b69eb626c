/*
 * The application's two preferences, the default terminal font size and Alt as Meta, as they
 * are kept in the user defaults (QSettings, ~/.config/kestrune/kestrune.conf). AppModel reads
 * them at start-up and writes them from its setters.
 */
#pragma once

#include <QVariant>

namespace app::preferences {

inline constexpr char fontSizeKey[] = "terminalFontSize";
inline constexpr char optionAsMetaKey[] = "optionAsMeta";

inline constexpr double standardFontSize = 14;
inline constexpr double smallestFontSize = 10;
inline constexpr double largestFontSize = 28;

// What a stored value means at start-up: a number from 10 to 28 is the size, anything else
// (missing, out of range, not a number) is 14.
double startingFontSize(const QVariant &stored);
// A stored Boolean is the flag; anything else, missing included, is true. The settings file
// keeps Booleans as the texts "true" and "false", which therefore count as Booleans.
bool startingOptionAsMeta(const QVariant &stored);

// The stored values, read from and written to the user defaults.
QVariant storedValue(const char *key);
void store(const char *key, const QVariant &value);

} // namespace app::preferences
