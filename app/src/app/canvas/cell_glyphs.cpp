/*
 * Text laid out once and drawn again without shaping (cell_glyphs.h).
 */
#include "app/canvas/cell_glyphs.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextOption>

#include <limits>
#include <map>
#include <string>

namespace app {

std::shared_ptr<CellGlyphs> CellGlyphs::shared(const QFont &regular, const QFont &bold, double ratio)
{
    static std::map<std::string, std::weak_ptr<CellGlyphs>> kept;
    std::erase_if(kept, [](const auto &entry) { return entry.second.expired(); });
    const std::string key =
        (regular.key() + u'\n' + bold.key() + u'\n' + QString::number(ratio)).toStdString();
    std::weak_ptr<CellGlyphs> &slot = kept[key];
    std::shared_ptr<CellGlyphs> glyphs = slot.lock();
    if (!glyphs) {
        glyphs = std::make_shared<CellGlyphs>();
        slot = glyphs;
    }
    return glyphs;
}

CellGlyphs::Text CellGlyphs::laidOut(const TextKey &key, const QFont &font)
{
    auto layout =
        std::make_unique<QTextLayout>(QString::fromUtf8(key.bytes.data(), qsizetype(key.bytes.size())),
                                      font); // invalid bytes become U+FFFD
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    layout->beginLayout();
    QTextLine line = layout->createLine();
    line.setLineWidth(std::numeric_limits<int>::max() / 256);
    layout->endLayout();
    Text text;
    text.lift = QFontMetricsF(font).ascent() - line.ascent();
    if (key.underline || key.strikeOut)
        text.decorated = std::move(layout);
    else
        text.glyphs = layout->glyphRuns();
    return text;
}

void CellGlyphs::draw(QPainter &painter, const TextKey &key, const QFont &face, QPointF topLeft)
{
    const Text *text = texts_.find(key);
    Text made;
    if (!text) {
        made = laidOut(key, keyedFont(face, key));
        text = texts_.store(key, std::move(made));
        if (!text)
            text = &made; // not kept: it could never be found again
    }
    if (text->decorated) {
        text->decorated->draw(&painter, QPointF(topLeft.x(), topLeft.y() + text->lift));
        return;
    }
    for (const QGlyphRun &run : text->glyphs)
        painter.drawGlyphRun(topLeft, run);
}

} // namespace app
