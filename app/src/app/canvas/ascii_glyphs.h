/*
 * AsciiGlyphs: the glyphs of printable ASCII in the canvas's regular and bold fonts, looked up
 * once per font, so a run of simple cells is drawn as one glyph run set on the cell grid with no
 * text layout. The owner empties it whenever it changes fonts.
 */
#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QRawFont>

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace app {

class AsciiGlyphs {
public:
    // The glyphs of `text` (printable ASCII) at multiples of `cellWidth` on the font's baseline,
    // spaces left out; none when the font lacks one of them (the caller lays the text out).
    std::optional<QGlyphRun> run(std::string_view text, const QFont &font, bool bold, double cellWidth);
    void removeAll();

private:
    struct Face {
        QRawFont raw;
        std::array<quint32, 95> glyphs{}; // from ' ' to '~'
        bool complete = false;
        double ascent = 0;
    };

    const Face &face(const QFont &font, bool bold);

    std::array<std::optional<Face>, 2> faces_; // regular, bold
};

} // namespace app
