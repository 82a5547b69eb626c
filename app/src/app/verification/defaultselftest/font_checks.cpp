/*
 * The font check group (font_checks.h).
 */
#include "app/verification/defaultselftest/font_checks.h"

#include "app/application/app_model.h"
#include "app/canvas/installed_fonts.h"
#include "app/canvas/terminal_canvas.h"
#include "app/canvas/terminal_fonts.h"
#include "app/canvas/terminal_grid_metrics.h"
#include "app/session/terminal_session.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/synthetic_input.h"

#include "kit/base/profile_error.h"

#include <QFontInfo>
#include <QLayout>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

namespace app::verification {

namespace {

using namespace std::chrono_literals;

constexpr double savedSize = 20;
constexpr double ptySize = 10;
constexpr double defaultDuringFixtures = 28;
constexpr double defaultAfterGroup = 16;

struct FixtureFont {
    std::string_view name;
    bool needsWarning;
};

constexpr std::array<FixtureFont, 5> fixtureFonts{{
    {"", false},
    {"Menlo-Regular", false},
    {"Courier", false},
    {"Kestrune-Missing-Font", true},
    {"Helvetica", true},
}};

// Bold "BOLD", then plain text with an accent, a wide character and line drawing.
constexpr std::string_view fixtureText = "\x1b[1mBOLD\x1b[0m plain caf\u00e9 \u4e2d \u250c\u2500\u2510\r\n";
constexpr std::string_view fixtureScreenText = "BOLD plain caf\u00e9 \u4e2d \u250c\u2500\u2510";

struct GestureStep {
    MouseEventType type;
    int column;
};

constexpr std::array<GestureStep, 3> gesture{{
    {MouseEventType::leftMouseDown, 0},
    {MouseEventType::leftMouseDragged, 3},
    {MouseEventType::leftMouseUp, 3},
}};

bool pickerOffersFixedWidth()
{
    const std::vector<TerminalFonts::Choice> &choices = TerminalFonts::choices();
    const std::string menlo = TerminalFonts::installedPostscriptName("Menlo-Regular");
    if (std::ranges::find(choices, menlo, &TerminalFonts::Choice::id) == choices.end())
        return false;
    return std::ranges::all_of(choices, [](const TerminalFonts::Choice &choice) {
        const InstalledFont *face = InstalledFont::withPostscriptName(choice.id);
        const std::optional<QFont> font = face ? face->font(TerminalFonts::choiceTestSize) : std::nullopt;
        return font && TerminalFonts::isMonospaced(*font);
    });
}

bool drawnAtSavedSize(const TerminalCanvas &view)
{
    return QFontInfo(view.regularFont()).pixelSize() == savedSize;
}

bool resolvesAsSaved(const TerminalCanvas &view, const kit::TerminalOptions &options,
                     const FixtureFont &fixture)
{
    const ResolvedTerminalFonts expected = TerminalFonts::resolve(options.font, TerminalFonts::fallbackSize);
    const InstalledFont *drawn = InstalledFont::drawing(view.regularFont());
    const InstalledFont *resolved = InstalledFont::drawing(expected.regular);
    return drawnAtSavedSize(view) && drawn && resolved && drawn->postscriptName == resolved->postscriptName &&
           expected.warning.has_value() == fixture.needsWarning;
}

bool gridFollowsCells(const TerminalCanvas &view, const TerminalSession &session)
{
    const CellSize cell = view.cellSize();
    return cellHoldsFont(cell, FontMeasures::of(view.regularFont())) &&
           defaultFrameGrid(QSizeF(view.size()), cell) == GridSize{session.columns(), session.rows()};
}

bool selectsBold(QWidget &window, const TerminalCanvas &view, const TerminalSession &session)
{
    for (const GestureStep &step : gesture) {
        MouseEvent event;
        event.type = step.type;
        event.location = view.cellCenterInWindow(step.column, 0);
        if (!sendMouseEvent(window, event))
            return false;
    }
    return session.copy(false) == "BOLD";
}

CurrentView fixtureCanvas(const AppModel &model)
{
    const CurrentView current = currentView(model);
    if (!current.view)
        throw kit::ProfileError("No font fixture canvas");
    return current;
}

Task<> savedFont(AppModel &model, const Check &check, const FixtureFont &fixture)
{
    const std::string label(fixture.name);
    kit::TerminalOptions options;
    options.font = kit::TerminalFont{label, savedSize};
    auto owned = std::make_unique<TerminalSession>(options);
    TerminalSession &session = *owned;
    model.replace(std::move(owned), model.terminalController());
    co_await pause(150ms);

    const CurrentView shown = fixtureCanvas(model);
    if (QLayout *layout = shown.window->layout())
        layout->activate();
    check(resolvesAsSaved(*shown.view, options, fixture),
          "native font resolution: " + (label.empty() ? std::string("System Monospaced") : label));
    check(gridFollowsCells(*shown.view, session), "font metrics determine terminal grid: " + label);

    model.setFontSize(defaultDuringFixtures);
    co_await pause(100ms);
    check(drawnAtSavedSize(*shown.view), "saved font is independent of the app default: " + label);

    session.feed(fixtureText);
    shown.window->repaint();
    check(engineText(session).find(fixtureScreenText) != std::string::npos,
          "font drawing preserves Unicode terminal text: " + label);

    focusView(*shown.window, *shown.view);
    co_await pause(150ms);
    check(selectsBold(*shown.window, *shown.view, session),
          "native selection follows saved font cell metrics: " + label);
    session.stop();
}

Task<> ptyGrid(AppModel &model, const Check &check)
{
    kit::TerminalOptions options;
    options.font = kit::TerminalFont{"Menlo-Regular", ptySize};
    auto owned = std::make_unique<TerminalSession>(options);
    TerminalSession &session = *owned;
    session.launch(shellRequest(model, {"-i"}, "Font PTY"));
    model.replace(std::move(owned), model.terminalController());
    co_await pause(200ms);
    session.input("stty size\r");
    co_await pause(250ms);
    const std::string size = std::to_string(session.rows()) + " " + std::to_string(session.columns());
    check(engineText(session).find(size) != std::string::npos, "saved font grid reaches the actual PTY size");
    session.stop();
    model.setFontSize(defaultAfterGroup);
}

} // namespace

GridSize defaultFrameGrid(QSizeF view, CellSize cell)
{
    const TerminalGridGeometry frame = TerminalGridGeometry::of(kit::TerminalOptions(), false);
    const double across = frame.scrollbarWidth() + 2 * frame.inset();
    const double down = 2 * frame.inset();
    return {int((view.width() - across) / cell.width), int((view.height() - down) / cell.height)};
}

bool cellHoldsFont(CellSize cell, const FontMeasures &font)
{
    return cell.width > 0 && cell.height >= std::ceil(font.ascent + font.descent);
}

Task<> fontChecks(AppModel &model, const Check &check)
{
    check(pickerOffersFixedWidth(), "font picker offers installed fixed-width fonts");
    for (const FixtureFont &fixture : fixtureFonts) {
        Task<> font = savedFont(model, check, fixture);
        co_await font;
    }
    Task<> pty = ptyGrid(model, check);
    co_await pty;
}

} // namespace app::verification
