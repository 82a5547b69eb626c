/*
 * Text laid out once and drawn again from the cell glyphs: every kind of cell text the painter
 * hands it (wide, combined, fallback-font, decorated, tracked) gives the pixels Qt's own drawing
 * gives, on the first draw and from the cache; keys that differ only in boldness or decoration are
 * drawn apart; canvases in the same fonts share one cache, and others do not.
 */
#include "../qt_application.h"

#include "app/canvas/cell_glyphs.h"
#include "app/canvas/terminal_fonts.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QStaticText>

#include <functional>

namespace {

using app::TextKey;

const QPointF topLeft(3.5, 4);

QImage drawn(const std::function<void(QPainter &)> &draw)
{
    QImage image(160, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setPen(QColor(0xE0, 0xC0, 0x40));
    draw(painter);
    return image;
}

QFont face(const TextKey &key)
{
    const auto fonts = app::TerminalFonts::resolve(kit::TerminalFont{"DejaVuSansMono", 14}, 14);
    return key.bold ? fonts.bold : fonts.regular;
}

// What the painter drew before the cache, in the font the key asks for: a static text for plain
// text, drawText for decorated.
QImage qtDrawing(const TextKey &key)
{
    const QFont font = app::keyedFont(face(key), key);
    const QString text = QString::fromUtf8(key.bytes.data(), qsizetype(key.bytes.size()));
    return drawn([&](QPainter &painter) {
        if (key.underline || key.strikeOut) {
            painter.setFont(font);
            painter.drawText(QPointF(topLeft.x(), topLeft.y() + QFontMetricsF(font).ascent()), text);
            return;
        }
        QStaticText line(text);
        line.setTextFormat(Qt::PlainText);
        line.prepare(painter.transform(), font);
        painter.setFont(font);
        painter.drawStaticText(topLeft, line);
    });
}

TEST(CellGlyphs, DrawsWhatQtDrawsOnAMissAndOnAHit)
{
    app_test::ensureApplication();
    const auto fonts = app::TerminalFonts::resolve(kit::TerminalFont{"DejaVuSansMono", 14}, 14);
    ASSERT_FALSE(fonts.warning) << "DejaVu Sans Mono is not installed (scripts/setup installs it)";
    const TextKey cases[] = {
        {"\xe6\x97\xa5", false, std::nullopt}, // wide, from a fallback font
        {"\xe6\xbc\xa2", true, std::nullopt}, // bold wide
        {"e\xcc\x81", true, std::nullopt}, // a letter and its combining mark
        {"\xce\xa9", false, std::nullopt}, // non-ASCII in the face itself
        {"\xd7\x90", false, std::nullopt}, // right to left
        {"\xe5\xad\x97", false, std::nullopt, true}, // underlined wide
        {"q\xcc\x88", false, std::nullopt, true}, // underlined combined
        {" ", false, std::nullopt, true}, // an underlined space shows its line
        {"struck", false, 0.25, false, true}, // a tracked run, struck through
        {"both words", true, -0.5, true, true}, // bold, both lines, narrower cells
        {"\xff", false, std::nullopt}, // invalid UTF-8 draws U+FFFD
    };
    app::CellGlyphs cells;
    for (const TextKey &key : cases) {
        const QImage expected = qtDrawing(key);
        ASSERT_NE(expected, drawn([](QPainter &) {})) << key.bytes << ": the case draws nothing";
        EXPECT_EQ(drawn([&](QPainter &p) { cells.draw(p, key, face(key), topLeft); }), expected) << key.bytes;
        EXPECT_EQ(drawn([&](QPainter &p) { cells.draw(p, key, face(key), topLeft); }), expected)
            << key.bytes << " from the cache";
    }
    EXPECT_EQ(cells.size(), std::size(cases));
}

TEST(CellGlyphs, BoldAndDecorationAreOfTheKey)
{
    app_test::ensureApplication();
    app::CellGlyphs cells;
    const TextKey plain{"\xce\xa9", false, std::nullopt}; // the face has a bold one
    TextKey bold = plain;
    bold.bold = true;
    TextKey underlined = plain;
    underlined.underline = true;
    // A shared entry would draw the first picture again.
    drawn([&](QPainter &p) { cells.draw(p, plain, face(plain), topLeft); });
    EXPECT_EQ(drawn([&](QPainter &p) { cells.draw(p, underlined, face(underlined), topLeft); }),
              qtDrawing(underlined));
    EXPECT_EQ(drawn([&](QPainter &p) { cells.draw(p, bold, face(bold), topLeft); }), qtDrawing(bold));
    EXPECT_EQ(cells.size(), 3u);
}

TEST(CellGlyphs, CanvasesInTheSameFontsShareOne)
{
    app_test::ensureApplication();
    const auto at14 = app::TerminalFonts::resolve(kit::TerminalFont{"DejaVuSansMono", 14}, 14);
    const auto at9 = app::TerminalFonts::resolve(kit::TerminalFont{"DejaVuSansMono", 9}, 9);
    std::shared_ptr<app::CellGlyphs> first = app::CellGlyphs::shared(at14.regular, at14.bold, 1);
    EXPECT_EQ(app::CellGlyphs::shared(at14.regular, at14.bold, 1), first);
    EXPECT_NE(app::CellGlyphs::shared(at9.regular, at9.bold, 1), first);
    EXPECT_NE(app::CellGlyphs::shared(at14.regular, at14.bold, 2), first);
    EXPECT_NE(app::CellGlyphs::shared(at14.regular, at9.bold, 1), first);

    // Once no canvas holds it, the next canvas in those fonts starts an empty one.
    const TextKey wide{"\xe6\x97\xa5", false, std::nullopt};
    drawn([&](QPainter &p) { first->draw(p, wide, face(wide), topLeft); });
    const std::weak_ptr<app::CellGlyphs> gone = first;
    first.reset();
    EXPECT_TRUE(gone.expired());
    EXPECT_EQ(app::CellGlyphs::shared(at14.regular, at14.bold, 1)->size(), 0u);
}

} // namespace
