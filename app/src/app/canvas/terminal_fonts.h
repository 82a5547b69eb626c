/*
 * TerminalFonts: the fonts a terminal is drawn in. A saved session's TerminalFont (kit) names a
 * face by its PostScript name; resolve() turns it, or the application's default size, into a
 * regular and a bold QFont, falling back to the system monospaced font (DejaVu Sans Mono) with
 * one warning sentence. choices() lists the monospaced faces a session may pick.
 */
#pragma once

#include "kit/records/terminal_font.h"

#include <QFont>

#include <optional>
#include <string>
#include <vector>

namespace app {

struct ResolvedTerminalFonts {
    QFont regular;
    QFont bold;
    std::optional<std::string> warning;
};

namespace TerminalFonts {

inline constexpr double smallestSize = 6;
inline constexpr double largestSize = 72;
inline constexpr double fallbackSize = 14;
inline constexpr double monospaceTolerance = 0.1;
inline constexpr double choiceTestSize = 14;

struct Choice {
    std::string id; // the PostScript name, stored in TerminalFont::name
    std::string title; // the face's full name, else its PostScript name
    friend bool operator==(const Choice &, const Choice &) = default;
};

// The installed monospaced faces, built once per process, ordered by title as a file manager
// orders names (digit runs by value).
const std::vector<Choice> &choices();

// Claims fixed pitch, and "i", "M", "W", "0" and a space spread by less than 0.1 pixel.
bool isMonospaced(const QFont &font);
bool widthsAreEven(double narrowest, double widest);

// Stable, by title, digit runs compared by value ("Mono 2" before "Mono 10").
void sortByTitle(std::vector<Choice> &list);

// A size outside 6-72 (or not finite) becomes 14, not the nearer bound.
double usableSize(double size);

// The platform's names for the fonts the system draws terminals in, mapped to the faces this
// computer has ("Menlo-Regular" is DejaVuSansMono); other names stay.
std::string installedPostscriptName(const std::string &name);

QFont systemMonospaced(double size, bool bold);

// Never fails: a name that is empty gives the system fonts silently, a name that does not
// resolve exactly to an installed monospaced face gives them with the warning.
ResolvedTerminalFonts resolve(const std::optional<kit::TerminalFont> &font, double defaultSize);

// The same face at another size.
QFont atSize(const QFont &font, double size);

} // namespace TerminalFonts

} // namespace app
