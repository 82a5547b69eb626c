/*
 * InstalledFont: one face that fontconfig lists on this computer, with the PostScript name a
 * saved session stores for it; the list is read once per process. TerminalFonts resolves saved
 * names and builds its choices from it, and turns an entry into a QFont that Qt matches exactly.
 */
#pragma once

#include <QFont>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

struct InstalledFont {
    std::string postscriptName;
    std::string family;
    std::string style;
    std::string fullName; // empty when the face has none
    int weight = 0; // fontconfig's scale: 80 regular, 200 bold
    bool upright = true;

    bool isBold() const;
    // At a pixel size; absent when Qt does not match this very face.
    std::optional<QFont> font(double pixelSize) const;

    static const std::vector<InstalledFont> &all();
    static const InstalledFont *withPostscriptName(std::string_view name);
    // The face Qt draws the font in, by its family and style; absent when none is listed.
    static const InstalledFont *drawing(const QFont &font);
    // The bold face of the font's family and slant, if it has one.
    static const InstalledFont *boldOf(const InstalledFont &regular);
};

// Qt takes whole pixel sizes; a fraction rounds to the nearest and nothing is below 1 pixel.
void setTerminalPixelSize(QFont &font, double pixelSize);

} // namespace app
