/*
 * CellGlyphs: text drawn outside the canvas's ASCII glyph runs (cells drawn alone: wide,
 * non-ASCII and combined characters; and decorated text), laid out once per key and then drawn
 * without shaping. Plain text is kept as the glyph runs of its layout, fallback fonts and mark
 * positions included; decorated text as the layout itself, which draws its lines as Qt's text
 * drawing does. Kept first in, first out, enough for the distinct characters a screen of varied
 * text shows. Canvases set in the same fonts share one, so two windows of the same output lay
 * each character out once.
 */
#pragma once

#include "app/canvas/terminal_text_layout.h"

#include <QFont>
#include <QGlyphRun>
#include <QList>
#include <QPointF>
#include <QTextLayout>

#include <memory>

class QPainter;

namespace app {

class CellGlyphs {
public:
    static constexpr std::size_t capacity = 32768;

    // The one kept for these fonts at this device pixel ratio while some canvas holds it; the
    // keys carry no font, so canvases in other fonts get their own.
    static std::shared_ptr<CellGlyphs> shared(const QFont &regular, const QFont &bold, double ratio);

    // Draws the key's text set in `face` as the key asks (keyedFont, built only to lay out text
    // not kept) in the painter's pen: plain text with its top-left at `topLeft`, as a static
    // text is drawn; decorated text with its baseline at `topLeft` plus the font's ascent, as
    // QPainter::drawText draws it.
    void draw(QPainter &painter, const TextKey &key, const QFont &face, QPointF topLeft);
    std::size_t size() const { return texts_.size(); }

private:
    struct Text {
        QList<QGlyphRun> glyphs; // plain text
        std::unique_ptr<QTextLayout> decorated; // its lines need the layout
        double lift = 0; // the font's ascent less the line's
    };

    static Text laidOut(const TextKey &key, const QFont &font);

    TextCache<Text, capacity> texts_;
};

} // namespace app
