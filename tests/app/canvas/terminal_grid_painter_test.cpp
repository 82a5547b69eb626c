/*
 * The drawn grid, checked in the pixels of a canvas grabbed into an image at the screen's ratio:
 * backgrounds and runs, a wide character over two cells, a combining mark, dim and underlined cells, the three
 * cursor shapes and the outline of a canvas that is not its window's focus, the accessibility
 * text, the scroller paging back and its knob drawn light or dark against the background; and the
 * painter's rules for the scroller knob and for cells that can join a run; and the default
 * background dark in either appearance.
 */
#include "../qt_application.h"

#include "app/appearance/appearance.h"
#include "app/canvas/engine_grid_source.h"
#include "app/canvas/terminal_canvas.h"
#include "app/canvas/terminal_fonts.h"
#include "app/canvas/terminal_grid_painter.h"

#include <tidewell/kx.h>

#include <gtest/gtest.h>

#include <QImage>
#include <QLineEdit>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cstring>
#include <memory>

using namespace std::chrono_literals;

namespace {

using app::CellSize;
using app::GridSize;
using app::TerminalGridPainter;

class TerminalGridPainterTest : public testing::Test {
protected:
    void SetUp() override { app_test::ensureApplication(); }

    // A 20 x 4 canvas in a window with a line edit; the canvas has the focus unless told not to.
    void show(const std::string &bytes, kit::TerminalOptions options = {}, bool focused = true)
    {
        // One face on every machine, resolved as a saved session's font is; a character it lacks
        // still comes from whatever fallback the machine has.
        options.font = kit::TerminalFont{"DejaVuSansMono", 14};
        ASSERT_FALSE(app::TerminalFonts::resolve(options.font, 14).warning)
            << "DejaVu Sans Mono is not installed (scripts/setup installs it)";
        source.setOptions(std::move(options));
        window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        canvas = new app::TerminalCanvas(source, window.get());
        auto *edit = new QLineEdit(window.get());
        layout->addWidget(canvas);
        layout->addWidget(edit);
        canvas->setFixedSize(canvas->geometry().contentSize(GridSize{20, 4}, canvas->cellSize()).toSize());
        window->show();
        ASSERT_TRUE(app_test::waitUntil([this] { return canvas->isVisible(); }, 2s));
        if (focused)
            canvas->setFocus();
        else
            edit->setFocus();
        source.feed(bytes);
        image = canvas->grab().toImage();
        ratio = image.devicePixelRatio();
        background = pixel(0.5, 0.5);
    }
    QColor pixel(double x, double y) const { return image.pixelColor(int(x * ratio), int(y * ratio)); }
    QRectF cell(int column, int row, int width = 1) const
    {
        return canvas->geometry().cellRect(column, row, width, canvas->cellSize());
    }
    QColor centre(int column, int row) const
    {
        const QPointF p = cell(column, row).center();
        return pixel(p.x(), p.y());
    }
    // Pixels of a cell that differ from the default background, and the brightest of them.
    struct Ink {
        int count = 0;
        int brightest = 0;
    };
    Ink ink(QRectF r, QColor against = {}) const
    {
        if (!against.isValid())
            against = background;
        Ink result;
        for (int y = int(r.top() * ratio); y < int(r.bottom() * ratio); ++y)
            for (int x = int(r.left() * ratio); x < int(r.right() * ratio); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c != against) {
                    ++result.count;
                    result.brightest = std::max(result.brightest, c.value());
                }
            }
        return result;
    }
    int matching(QRectF r, QColor colour) const
    {
        const int area = (int(r.bottom() * ratio) - int(r.top() * ratio)) *
                         (int(r.right() * ratio) - int(r.left() * ratio));
        return area - ink(r, colour).count;
    }
    QColor palette(int index) const
    {
        const std::uint32_t rgb = kx_terminal_palette_colour(source.engine(), index);
        return QColor::fromRgb((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
    }

    app::EngineGridSource source{20, 4};
    std::unique_ptr<QWidget> window;
    app::TerminalCanvas *canvas = nullptr;
    QImage image;
    double ratio = 1;
    QColor background;
};

TEST_F(TerminalGridPainterTest, BackgroundsAndRunsStayInTheirCells)
{
    show("\x1b[41m  \x1b[0mMM\x1b[42mW\x1b[0m");
    EXPECT_EQ(background, palette(258));
    EXPECT_EQ(centre(0, 0), QColor(0xBB, 0, 0));
    EXPECT_EQ(centre(1, 0), QColor(0xBB, 0, 0));
    EXPECT_EQ(ink(cell(0, 0, 2), QColor(0xBB, 0, 0)).count, 0); // spaces: background only
    EXPECT_GT(ink(cell(2, 0)).count, 10);
    EXPECT_GT(ink(cell(3, 0)).count, 10);
    EXPECT_GT(ink(cell(4, 0), QColor(0, 0xBB, 0)).count, 10);
    EXPECT_EQ(ink(cell(6, 0, 14)).count, 0);
    EXPECT_EQ(ink(cell(0, 1, 20)).count, 0);
    EXPECT_EQ(canvas->visibleText(), "MMW\n\n\n");
    EXPECT_EQ(canvas->paintCount(), 1u);
}

TEST_F(TerminalGridPainterTest, WideCharacterCoversTwoCells)
{
    // The glyph comes from whichever fallback face the machine has (or is a missing-glyph box), so
    // only what the drawing guarantees is checked: the background fills both cells wherever the
    // ink is not, something is drawn, and nothing spills into the neighbouring cells.
    const QColor blue(0, 0, 0xBB);
    show("a\x1b[44m\xE4\xB8\xAD\x1b[0mb");
    const QRectF wide = cell(1, 0, 2);
    EXPECT_EQ(matching(wide, background), 0);
    for (const QRectF half : {cell(1, 0), cell(2, 0)})
        EXPECT_GT(matching(half, blue), int(half.width() * half.height() * ratio * ratio / 3));
    EXPECT_GT(ink(wide, blue).count, 20);
    EXPECT_EQ(matching(cell(0, 0), blue), 0);
    EXPECT_EQ(matching(cell(3, 0), blue), 0);
    EXPECT_GT(ink(cell(0, 0)).count, 5);
    EXPECT_GT(ink(cell(3, 0)).count, 5);
    EXPECT_EQ(canvas->visibleText().substr(0, canvas->visibleText().find('\n')), "a\xE4\xB8\xAD"
                                                                                 "b");
}

TEST_F(TerminalGridPainterTest, CombiningMarkIsDrawnWithItsLetter)
{
    show("e e\xCC\x81");
    EXPECT_GT(ink(cell(2, 0)).count, ink(cell(0, 0)).count + 3);
    EXPECT_EQ(canvas->visibleText().substr(0, 5), "e e\xCC\x81");
}

TEST_F(TerminalGridPainterTest, DimIsFainterAndDecoratedSpacesShow)
{
    show("M\x1b[2mM\x1b[0m\x1b[4m \x1b[0m \x1b[9m \x1b[0m");
    const Ink normal = ink(cell(0, 0));
    const Ink dim = ink(cell(1, 0));
    EXPECT_GT(dim.count, 10);
    EXPECT_LT(dim.brightest, normal.brightest);
    const QRectF underlined = cell(2, 0);
    EXPECT_GT(ink(underlined).count, 0);
    EXPECT_EQ(
        ink(QRectF(underlined.left(), underlined.top(), underlined.width(), underlined.height() / 2)).count,
        0);
    // A struck-through space draws its line across the middle, nothing near the top.
    const QRectF struck = cell(4, 0);
    EXPECT_GT(ink(struck).count, 0);
    EXPECT_EQ(ink(QRectF(struck.left(), struck.top(), struck.width(), struck.height() / 4)).count, 0);
    EXPECT_EQ(ink(cell(3, 0)).count, 0); // a plain space draws nothing
}

TEST_F(TerminalGridPainterTest, CursorShapesAndTheOutlineWithoutFocus)
{
    struct Case {
        int type;
        bool focused;
        bool filledCentre, bottomEdge, leftEdge, topEdge;
    };
    for (const Case c : {Case{0, true, true, true, true, true}, Case{1, true, false, true, false, false},
                         Case{2, true, false, false, true, false}, Case{0, false, false, true, true, true},
                         Case{1, false, false, true, true, true}}) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " focused " << c.focused);
        kit::TerminalOptions options;
        options.setValue(kit::TerminalValue::cursor_type, c.type);
        source.feed("\x1b[H\x1b[2J");
        show("ab", options, c.focused);
        const QColor cursor = palette(261);
        const QRectF r = cell(2, 0);
        EXPECT_EQ(centre(2, 0) == cursor, c.filledCentre);
        const double inside = 0.6; // just inside the edge, on the outline and on both bars
        EXPECT_EQ(pixel(r.center().x(), r.bottom() - inside) == cursor, c.bottomEdge);
        EXPECT_EQ(pixel(r.left() + inside, r.center().y()) == cursor, c.leftEdge);
        EXPECT_EQ(pixel(r.center().x(), r.top() + inside) == cursor, c.topEdge);
    }
}

TEST_F(TerminalGridPainterTest, AccessibilityTextDropsTrailingSpaces)
{
    show("prompt$   \r\n\r\n  indented  ");
    EXPECT_EQ(canvas->visibleText(), "prompt$\n\nindented\n");
}

TEST_F(TerminalGridPainterTest, ScrollerPagesBackIntoTheScrollback)
{
    std::string lines;
    for (int n = 1; n <= 30; ++n)
        lines += "line " + std::to_string(n) + "\r\n";
    show(lines + "end");
    // The engine reports the scroll bar from its update pass, which its timers run.
    ASSERT_TRUE(app_test::waitUntil(
        [this] {
            kx_terminal_tick();
            return kx_terminal_scrollback_total(source.engine()) > 4;
        },
        2s));
    image = canvas->grab().toImage();
    QScrollBar *scroller = canvas->scroller();
    EXPECT_TRUE(scroller->isVisible());
    EXPECT_EQ(scroller->geometry().width(), 16);
    EXPECT_EQ(canvas->visibleText(), "line 28\nline 29\nline 30\nend");
    const int total = kx_terminal_scrollback_total(source.engine());
    EXPECT_EQ(scroller->maximum(), total - 4);
    EXPECT_EQ(scroller->value(), total - 4);

    // Each action moves the engine's view; its next update pass reports the new position.
    auto settleAt = [this](int start) {
        return app_test::waitUntil(
            [this, start] {
                kx_terminal_tick();
                return kx_terminal_scrollback_start(source.engine()) == start;
            },
            2s);
    };
    const auto revision = source.revision();
    scroller->triggerAction(QAbstractSlider::SliderPageStepSub);
    EXPECT_EQ(source.revision(), revision + 1);
    ASSERT_TRUE(settleAt(total - 8));
    image = canvas->grab().toImage();
    EXPECT_EQ(canvas->visibleText(), "line 24\nline 25\nline 26\nline 27");
    EXPECT_EQ(scroller->value(), total - 8);
    // Scrolled back, no cursor is drawn: not a pixel has the cursor's colour.
    EXPECT_EQ(kx_terminal_cursor_visible(source.engine()), 0);
    int cursorPixels = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            cursorPixels += image.pixelColor(x, y) == palette(261);
    EXPECT_EQ(cursorPixels, 0);

    scroller->setSliderPosition(0); // dragging the knob to the top shows the oldest line
    ASSERT_TRUE(settleAt(0));
    image = canvas->grab().toImage();
    EXPECT_EQ(canvas->visibleText().substr(0, 7), "line 1\n");
    EXPECT_EQ(scroller->value(), 0);
}

TEST_F(TerminalGridPainterTest, TheDrawnKnobIsLightOnDarkBackgroundsAndDarkOnLightOnes)
{
    for (const std::uint32_t backdrop : {0x000000u, 0xFFFFFFu}) {
        kit::TerminalOptions options;
        options.colours[2] = backdrop; // Default Background
        std::string lines;
        for (int n = 1; n <= 30; ++n)
            lines += "line " + std::to_string(n) + "\r\n";
        show(lines, options);
        // The palette and the scroll bar reach the handle at the engine's update pass.
        ASSERT_TRUE(app_test::waitUntil(
            [&] {
                kx_terminal_tick();
                return kx_terminal_scrollback_total(source.engine()) > 4 &&
                       kx_terminal_palette_colour(source.engine(), 258) == backdrop;
            },
            2s));
        canvas->grab();
        QScrollBar *scroller = canvas->scroller();
        ASSERT_TRUE(scroller->isVisible());
        const QImage drawn = scroller->grab().toImage();
        // The knob sits at the bottom (the view shows the newest lines), above the down arrow.
        const QPoint knob(drawn.width() / 2, drawn.height() - int(24 * drawn.devicePixelRatio()));
        const int value = drawn.pixelColor(knob).value();
        if (backdrop == 0)
            EXPECT_GT(value, 160) << "light knob on black";
        else
            EXPECT_LT(value, 110) << "dark knob on white";
    }
}

// A light-pixel probe of text rows means something only while the terminal's own background
// stays dark: the appearance recolours the application, never the terminal palette.
TEST_F(TerminalGridPainterTest, TheDefaultBackgroundIsDarkInEitherAppearance)
{
    for (const app::Appearance appearance : {app::Appearance::dark, app::Appearance::light}) {
        app::setApplicationAppearance(appearance);
        show("");
        EXPECT_LT(centre(5, 2).lightnessF(), 0.2) << app::appearanceName(appearance);
    }
}

TEST(TerminalGridPainterRules, KnobStyleFromTheBackgroundsBrightness)
{
    EXPECT_TRUE(TerminalGridPainter::wantsLightKnob(0x000000));
    EXPECT_FALSE(TerminalGridPainter::wantsLightKnob(0xFFFFFF));
    EXPECT_TRUE(TerminalGridPainter::wantsLightKnob(0x7D7D7D)); // 125 each: 122 after >> 10
    EXPECT_FALSE(TerminalGridPainter::wantsLightKnob(0x808080));
}

TEST(TerminalGridPainterRules, SimpleCellsJoinRuns)
{
    struct Case {
        const char *text;
        int width, underline, strikethrough;
        bool simple;
    };
    for (const Case c :
         {Case{"a", 1, 0, 0, true}, Case{"~", 1, 1, 1, true}, Case{" ", 1, 0, 0, true},
          Case{" ", 1, 1, 0, false}, Case{" ", 1, 0, 1, false}, Case{"a", 2, 0, 0, false},
          Case{"\x7F", 1, 0, 0, false}, Case{"\x1F", 1, 0, 0, false}, Case{"\xC3\xA9", 1, 0, 0, false},
          Case{"e\xCC\x81", 1, 0, 0, false}, Case{"", 1, 0, 0, false}}) {
        kx_cell cell{};
        std::strncpy(cell.text, c.text, sizeof cell.text - 1);
        cell.width = c.width;
        cell.underline = c.underline;
        cell.strikethrough = c.strikethrough;
        EXPECT_EQ(TerminalGridPainter::isSimpleCell(cell), c.simple) << c.text;
    }
}

} // namespace
