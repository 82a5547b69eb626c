/*
 * The text padding checks (text_padding_checks.h) and their self-test. One Local Terminal of the
 * padded fixture serves every step; each live change goes through Change Settings, the draft's
 * terminal options and Apply or Cancel, and is then held against the window frame measured at
 * opening, the canvas's cells and the kernel's size of the same PTY.
 */
#include "app/verification/windowbehaviour/text_padding_checks.h"

#include "app/application/app_model.h"
#include "app/canvas/terminal_canvas.h"
#include "app/canvas/terminal_grid_source.h"
#include "app/session/terminal_session.h"
#include "app/verification/core/draft_options.h"
#include "app/verification/core/profile_round_trip.h"
#include "app/verification/core/require.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/serial_fixture.h"
#include "app/verification/core/sheet_selftest.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/core/window_steps.h"
#include "app/verification/windowbehaviour/canvas_double_click.h"
#include "app/verification/windowbehaviour/padded_canvas_measures.h"
#include "app/verification/windowbehaviour/two_x_placement.h"
#include "app/window/terminal_host_window.h"
#include "app/window/terminal_window_controller.h"

#include "kit/records/connection_profile.h"

#include <QColor>
#include <QRect>
#include <QScrollBar>

#include <chrono>
#include <string>
#include <string_view>

namespace app::verification {

namespace {

using namespace std::chrono_literals;

constexpr BoundedWait drawWait{100, 20ms};
constexpr GridSize paddedOpeningGrid{80, 24};
constexpr GridSize exactLiveGrid{68, 20};
// Where the fixture's first cell starts, in points: scrollbar 16, edge 2, padding 16 across.
constexpr double paddedOriginX = 34;
constexpr double paddedOriginY = 18;

// The red "A" and a space, then PAD and DING joined: only the output holds "PADDING".
constexpr std::string_view drawFixture = "printf '\\033[2J\\033[H\\033[41mA %s%s\\033[0m\\r\\n' PAD DING\r";
constexpr std::string_view drawnMarker = "PADDING";

kit::ConnectionProfile paddedFixture()
{
    kit::ConnectionProfile profile("Padded fixture", kit::ConnectionKind::ssh, "text-padding.example.com",
                                   std::nullopt, "", "", 9600);
    kit::TerminalOptions options = profile.terminalOptions();
    options.sunkenEdge = true;
    options.textPadding = 16;
    options.initialDimensions = kit::TerminalDimensions(paddedOpeningGrid.columns, paddedOpeningGrid.rows);
    options.font = kit::TerminalFont{"Menlo-Regular", 16};
    options.scrollbarOnLeft = true;
    profile.setTerminalOptions(std::move(options));
    return profile;
}

void setDraftPadding(AppModel &model, std::int64_t padding)
{
    updateDraftOptions(model, [padding](kit::TerminalOptions &options) { options.textPadding = padding; });
}

void setDraftSunkenEdge(AppModel &model, bool on)
{
    updateDraftOptions(model, [on](kit::TerminalOptions &options) { options.sunkenEdge = on; });
}

// The Local Terminal under test with what was measured when it was first laid out.
class PaddingRun {
public:
    PaddingRun(TerminalSession &session, TerminalHostWindow &window, TerminalCanvas &canvas)
        : session_(session), window_(window), canvas_(canvas), openingFrame_(window.frameGeometry()),
          openingSize_(canvas.size()), openingCell_(canvas.cellSize())
    {
    }

    TerminalSession &session() const { return session_; }
    TerminalHostWindow &window() const { return window_; }
    TerminalCanvas &canvas() const { return canvas_; }
    const QSize &openingSize() const { return openingSize_; }
    const CellSize &openingCell() const { return openingCell_; }
    bool frameUnchanged() const { return window_.frameGeometry() == openingFrame_; }

    // The session's grid, and the kernel's columns and then, in a second query, its rows.
    bool grid(GridSize wanted) const
    {
        const std::optional<GridSize> columns = kernelSize(session_);
        const std::optional<GridSize> rows = kernelSize(session_);
        return session_.columns() == wanted.columns && session_.rows() == wanted.rows && columns &&
               columns->columns == wanted.columns && rows && rows->rows == wanted.rows;
    }

    // The inset the options the canvas draws by ask for.
    double canvasInset() const { return textInset(canvas_.source().options()); }
    double textOriginX() const { return canvas_.geometry().textOriginX(); }

    // The canvas exactly as large as `grid` needs, with the cells its current font measures.
    bool sizedFor(GridSize grid) const
    {
        const kit::TerminalOptions &options = session_.options();
        const TerminalGridMetrics metrics =
            TerminalGridMetrics::of(canvas_.regularFont(), canvas_.devicePixelRatioF());
        const QSizeF size =
            paddedCanvasSize(grid, metrics.cell(), textInset(options), scrollbarWidth(options));
        return canvas_.width() == size.width() && canvas_.height() == size.height();
    }

    // A double click at `point` of the canvas.
    void doubleClick(QPointF point) const { doubleClickCanvas(canvas_, window_, point); }

private:
    TerminalSession &session_;
    TerminalHostWindow &window_;
    TerminalCanvas &canvas_;
    const QRect openingFrame_;
    const QSize openingSize_;
    const CellSize openingCell_;
};

// Steps 4 to 6: the fixture's Local Terminal, on the 2x display, laid out.
Task<PaddingRun> openOnTwoXDisplay(AppModel &model)
{
    model.localTerminal();
    TerminalSession *session = model.session();
    TerminalWindowController *controller = model.terminalController();
    TerminalHostWindow *window = controller ? controller->window() : nullptr;
    require(session && window, "Missing text padding terminal window");
    Task<> placing = placeOnRetina(window);
    co_await placing;
    layoutContent(*window);
    TerminalCanvas *canvas = window->terminalCanvas;
    require(canvas != nullptr, "Missing text padding canvas");
    co_return PaddingRun(*session, *window, *canvas);
}

bool opensPadded(const PaddingRun &run)
{
    return run.canvasInset() == 18 && run.textOriginX() == paddedOriginX && run.grid(paddedOpeningGrid) &&
           run.sizedFor(paddedOpeningGrid);
}

// In the row of the first cell's top, counted from either edge, its red starts at the padded
// origin and not a pixel before.
bool redCellStartsAtPaddedOrigin(const QImage &image, double canvasWidth)
{
    const double scale = image.width() / canvasWidth;
    const int x = int(paddedOriginX * scale);
    const int top = int(paddedOriginY * scale);
    for (const int y : {top, image.height() - top - 1}) {
        if (isRedPixel(image, x, y) && !isRedPixel(image, x - 1, y))
            return true;
    }
    return false;
}

bool zeroPaddingKeepsEdge(const PaddingRun &run)
{
    const QSize opening = run.openingSize();
    const QScrollBar *scroller = run.canvas().scroller();
    const GridSize grid{wholeCells(opening.width() - 20, run.openingCell().width),
                        wholeCells(opening.height() - 4, run.openingCell().height)};
    return run.textOriginX() == 18 && run.canvasInset() == 2 && scroller &&
           scroller->geometry() == QRect(2, 2, 16, opening.height() - 4) && run.grid(grid);
}

// C x R: the opening canvas with the left scrollbar and neither edge nor padding.
GridSize flushGrid(const PaddingRun &run)
{
    const QSize opening = run.openingSize();
    return {wholeCells(opening.width() - TerminalGridGeometry::shownScrollbarWidth, run.openingCell().width),
            wholeCells(opening.height(), run.openingCell().height)};
}

} // namespace

QImage canvasBitmap(TerminalCanvas &canvas) { return canvas.grab().toImage(); }

bool isRedPixel(const QImage &image, int x, int y)
{
    if (!image.valid(x, y))
        return false;
    const QColor colour = image.pixelColor(x, y).toRgb();
    return colour.redF() > 0.5 && colour.greenF() < 0.3 && colour.blueF() < 0.3;
}

Task<> textPaddingChecks(AppModel &model, const Check &check)
{
    check(survivesSaveLoadReload(model, paddedFixture()),
          "Save and Load preserve the Sunken-edge border and 16 pt text padding");

    Task<PaddingRun> opened = openOnTwoXDisplay(model);
    const PaddingRun run = co_await opened;
    TerminalSession &session = run.session();
    check(opensPadded(run),
          "Opening with 16 pt padding fits the measured canvas to the 80\u00D724 kernel PTY");

    session.input(drawFixture);
    Task<> drawn = waitForEngineText(session, drawnMarker, drawWait);
    co_await drawn;
    const QImage bitmap = canvasBitmap(run.canvas());
    require(containsText(engineText(session), drawnMarker) && !bitmap.isNull(),
            "Text padding draw fixture did not render");
    check(redCellStartsAtPaddedOrigin(bitmap, run.canvas().width()),
          "Rendered cell background starts at the padded text origin");

    const CellSize cell = run.openingCell();
    run.doubleClick({paddedOriginX + 0.8 * cell.width, paddedOriginY + 0.5 * cell.height});
    check(session.copy(false) == "A",
          "Native mouse selection at the rendered cell selects the expected word");

    model.changeSettings();
    setDraftPadding(model, 0);
    setDraftSunkenEdge(model, false);
    model.cancelConfiguration();
    check(session.options().sunkenEdge && run.canvasInset() == 18 && run.grid(paddedOpeningGrid) &&
              run.frameUnchanged(),
          "Live Cancel preserves padding, frame and PTY dimensions");

    model.changeSettings();
    setDraftPadding(model, 0);
    model.applySettings();
    layoutContent(run.window());
    check(zeroPaddingKeepsEdge(run),
          "Zero padding leaves the recessed edge outside the left scrollbar and PTY grid");

    model.changeSettings();
    setDraftSunkenEdge(model, false);
    model.applySettings();
    layoutContent(run.window());
    const GridSize flush = flushGrid(run);
    check(!model.connectionError() && model.session() == &session && run.canvasInset() == 0 &&
              run.textOriginX() == TerminalGridGeometry::shownScrollbarWidth && run.frameUnchanged() &&
              run.canvas().cellSize() == cell && run.grid(flush),
          "Live Apply uses zero padding and updates the same PTY to " + std::to_string(flush.columns) +
              "\u00D7" + std::to_string(flush.rows) + " at unchanged cell metrics");

    model.changeSettings();
    setDraftPadding(model, 33);
    model.applySettings();
    check(model.connectionError() && containsText(*model.connectionError(), "0 and 32") &&
              model.isReconfiguring() && run.canvasInset() == 0 && run.grid(flush),
          "Out-of-range padding leaves the running terminal intact");

    // Still the reconfiguration the refusal left open.
    setDraftPadding(model, 32);
    model.setLiveDimensions(kit::TerminalDimensions(exactLiveGrid.columns, exactLiveGrid.rows));
    model.applySettings();
    layoutContent(run.window());
    check(!model.connectionError() && run.grid(exactLiveGrid) && run.canvasInset() == 32 &&
              run.sizedFor(exactLiveGrid),
          "An exact live grid requested with 32 pt padding sizes the window and PTY together");
}

Task<> textPaddingSelftest(AppModel &model, bool)
{
    Task<> run = sheetSelftest(model, {textPaddingChecks, "textPaddingChecks", nullptr, "", ""});
    co_await run;
}

} // namespace app::verification
