/*
 * The application's default terminal font size, kept in the user default "terminalFontSize"
 * (QSettings): 10 to 28 pixels, 14 when missing, not a number or out of range. The application
 * model reads and stores it; canvases use it for sessions whose options carry no font.
 */
#pragma once

class QSettings;

namespace app::TerminalFontSize {

inline constexpr const char *key = "terminalFontSize";
inline constexpr double smallest = 10;
inline constexpr double largest = 28;
inline constexpr double fallback = 14;

double read(const QSettings &settings);
// Stored as it is; the settings offer only sizes in range.
void store(QSettings &settings, double size);

} // namespace app::TerminalFontSize
