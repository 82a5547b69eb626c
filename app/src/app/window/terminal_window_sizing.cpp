/*
 * TerminalWindowController's sizing: content sizes measured with the session's fonts and the
 * footer (TerminalWindowFooter::heightFor), the opening size, live size checks, the resize
 * policy and the dragging minimum, full-screen notices, and the remote side's resize, move and
 * geometry requests that the session's tick hands over. The arithmetic is window_sizing.h's.
 */
#include "app/window/terminal_window_controller.h"

#include "app/canvas/terminal_canvas.h"
#include "app/canvas/terminal_font_fitting.h"
#include "app/canvas/terminal_fonts.h"
#include "app/canvas/terminal_grid_source.h"
#include "app/session/session_workspace.h"
#include "app/session/terminal_session.h"
#include "app/ui/layouts_anew.h"
#include "app/ui/window_placement.h"
#include "app/window/terminal_host_window.h"
#include "app/window/window_sizing.h"

#include "kit/base/profile_error.h"
#include "kit/records/terminal_options.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <cmath>

namespace app {

namespace {

using kit::TerminalResizePolicy;
namespace Sizing = WindowSizing;

QSize wholePixels(QSizeF size) { return {int(std::ceil(size.width())), int(std::ceil(size.height()))}; }

CellSize cellOf(const QFont &font, const QWidget &window)
{
    return TerminalGridMetrics::of(font, window.devicePixelRatioF()).cell();
}

TerminalGridGeometry geometryWithScrollbarFlag(const kit::TerminalOptions &options)
{
    // The scroll bar counts as the flag says; the full-screen choice is not consulted.
    return TerminalGridGeometry::of(options, false);
}

} // namespace

void TerminalWindowController::layOutContent()
{
    if (!window_)
        return;
    activateLayoutsAnew(*window_);
    if (TerminalCanvas *canvas = window_->terminalCanvas)
        canvas->layoutNow();
}

QMarginsF TerminalWindowController::decorations() const
{
    const QWindow *handle = window_ ? window_->windowHandle() : nullptr;
    QMarginsF margins = handle ? QMarginsF(handle->frameMargins()) : QMarginsF();
    // The window's own menu bar stands above the content the sizes are for.
    if (window_)
        margins.setTop(margins.top() + window_->menuBarExtent().height());
    return margins;
}

double TerminalWindowController::footerHeight(double width,
                                              const std::optional<std::string> &fontWarning) const
{
    return host_ ? TerminalWindowFooter::heightFor(*host_, *workspace_, fontWarning, width) : 0;
}

std::optional<QRect> TerminalWindowController::visibleScreenFrame() const
{
    if (window_ && window_->windowHandle() && window_->screen())
        return window_->screen()->availableGeometry();
    if (const QScreen *primary = QGuiApplication::primaryScreen())
        return primary->availableGeometry();
    return std::nullopt;
}

void TerminalWindowController::positionWindow(QPoint point, const std::optional<QRect> &area)
{
    if (!window_)
        return;
    const std::optional<QRectF> within = area ? std::optional<QRectF>(*area) : std::nullopt;
    const QPointF origin = Sizing::positionWithin(point, currentFrame(*window_).size(), within);
    moveFrame(*window_, origin.toPoint());
}

QSizeF TerminalWindowController::gridContentSize(const kit::TerminalDimensions &dimensions,
                                                 const kit::TerminalOptions &options,
                                                 std::optional<double> maximumWidth)
{
    const ResolvedTerminalFonts fonts = TerminalFonts::resolve(options.font, host_->fontSize());
    // A font fitted by a zoom is what the grid is drawn in, as long as the font choice stands.
    const TerminalCanvas *canvas = window_->terminalCanvas;
    const bool zoomedFont = options.resizePolicy == TerminalResizePolicy::scaleFontOnZoom && canvas &&
                            canvas->source().session() == &workspace_->session() &&
                            options.font == workspace_->session().options().font;
    const CellSize cell = cellOf(zoomedFont ? canvas->regularFont() : fonts.regular, *window_);
    const GridSize grid{int(dimensions.columns()), int(dimensions.rows())};
    const TerminalGridGeometry geometry = geometryWithScrollbarFlag(options);
    const double width = Sizing::gridContentSize(grid, cell, geometry, 0, maximumWidth).width();
    return Sizing::gridContentSize(grid, cell, geometry, footerHeight(width, fonts.warning), maximumWidth);
}

void TerminalWindowController::setContentSize(QSizeF size, const std::optional<QRect> &visible)
{
    window_->setContentSize(wholePixels(size), wholePixels(Sizing::loweredMinimum(size)));
    positionWindow(currentFrame(*window_).topLeft(), visible);
}

void TerminalWindowController::applyInitialDimensions(const std::optional<QRect> &visible)
{
    const kit::TerminalOptions &options = workspace_->session().options();
    if (!window_ || !host_ || !options.initialDimensions)
        return;
    const std::optional<QRectF> limit =
        visible ? std::optional(Sizing::contentRect(QRectF(*visible), decorations())) : std::nullopt;
    const QSizeF size = gridContentSize(*options.initialDimensions, options,
                                        limit ? std::optional(limit->width()) : std::nullopt);
    setContentSize(Sizing::openingContentSize(size, limit ? std::optional(limit->size()) : std::nullopt),
                   visible);
}

QSize TerminalWindowController::liveContentSize(const kit::TerminalDimensions &dimensions,
                                                const kit::TerminalOptions &options,
                                                const std::optional<QRect> &visible)
{
    if (!window_ || !host_)
        throw kit::ProfileError("The terminal window has closed.");
    if (window_->isFullScreen())
        throw kit::ProfileError("Exit full screen to set an exact terminal size.");
    const QSizeF size = gridContentSize(dimensions, options, std::nullopt);
    if (visible && !Sizing::fitsWithin(size, Sizing::contentRect(QRectF(*visible), decorations()).size()))
        throw kit::ProfileError("This terminal size does not fit on the current display. Choose "
                                "fewer columns or rows, or a smaller font.");
    return wholePixels(size);
}

std::optional<QSizeF> TerminalWindowController::minimumCanvasSize(const kit::TerminalOptions &options,
                                                                  const TerminalCanvas &canvas) const
{
    if (!host_)
        return std::nullopt;
    const TerminalSession &session = workspace_->session();
    const kit::TerminalOptions &current = session.options();
    const bool keepsFont =
        options.font == current.font && (options.resizePolicy == TerminalResizePolicy::scaleFontOnZoom ||
                                         options.resizePolicy == current.resizePolicy);
    QFont font =
        keepsFont ? canvas.regularFont() : TerminalFonts::resolve(options.font, host_->fontSize()).regular;
    const bool scalesFont = options.resizePolicy == TerminalResizePolicy::scaleFont;
    if (scalesFont)
        font = TerminalFonts::atSize(font, smallestFittedFontSize);
    const GridSize grid = scalesFont ? GridSize{session.columns(), session.rows()}
                                     : GridSize{Sizing::minimumColumns, Sizing::minimumRows};
    const bool inFullScreen = window_ && window_->isFullScreen();
    return TerminalGridGeometry::of(options, inFullScreen).contentSize(grid, cellOf(font, canvas));
}

void TerminalWindowController::validateLiveCanvasInset(const kit::TerminalOptions &options)
{
    const TerminalCanvas *canvas = window_ ? window_->terminalCanvas.data() : nullptr;
    if (!canvas)
        return;
    const std::optional<QSizeF> minimum = minimumCanvasSize(options, *canvas);
    if (minimum && !Sizing::fitsWithin(*minimum, canvas->size()))
        throw kit::ProfileError("Enlarge the terminal or reduce the space used by the scrollbar, "
                                "border or text padding before applying.");
}

void TerminalWindowController::refreshResizePolicy()
{
    if (!window_ || window_->isFullScreen())
        return;
    window_->setResizable(workspace_->session().options().resizePolicy != TerminalResizePolicy::forbid);
}

void TerminalWindowController::refreshDraggingMinimum()
{
    const TerminalCanvas *canvas = window_ ? window_->terminalCanvas.data() : nullptr;
    if (!canvas)
        return;
    const kit::TerminalOptions &options = workspace_->session().options();
    // The default inset leaves the window's own minimum in charge.
    const bool limits = options.sunkenEdge || options.textPadding != kit::TerminalOptions::defaultTextPadding;
    if (limits)
        layOutContent();
    const std::optional<QSizeF> minimum = limits ? minimumCanvasSize(options, *canvas) : std::nullopt;
    window_->setDraggingMinimum(
        minimum
            ? std::optional(wholePixels(Sizing::draggingMinimum(window_->size(), canvas->size(), *minimum)))
            : std::nullopt);
}

void TerminalWindowController::fullScreenNotice(FullScreenTransition::Notice notice)
{
    using Notice = FullScreenTransition::Notice;
    switch (notice) {
    case Notice::willEnter:
    case Notice::willExit: window_->changingFullScreen = true; break;
    case Notice::didEnter:
    case Notice::didFailToEnter:
    case Notice::didFailToExit: finishFullScreenTransition(); break;
    case Notice::didExit:
        finishFullScreenTransition();
        refreshResizePolicy();
        break;
    }
}

void TerminalWindowController::finishFullScreenTransition()
{
    window_->changingFullScreen = false;
    if (TerminalCanvas *canvas = window_->terminalCanvas)
        canvas->setNeedsLayout();
}

void TerminalWindowController::windowDidEndLiveResize()
{
    // The configuration window editing this session shows the size the user dragged to.
    if (host_)
        host_->terminalResized();
}

void TerminalWindowController::installWindowRequests()
{
    TerminalSession &session = workspace_->session();
    QPointer<TerminalWindowController> self = this;
    session.onResizeRequest = [self](TerminalSession &asking, const ApplicationResizeRequest &request) {
        if (self)
            self->applyRequestedSize(request, asking);
    };
    session.onMoveRequest = [self](TerminalSession &asking, int x, int y) {
        if (self)
            self->applyRequestedPosition(QPoint(x, y), asking);
    };
    session.windowGeometry = [self](TerminalSession &asking,
                                    ApplicationGeometryQuery query) -> std::optional<std::pair<int, int>> {
        return self ? self->applicationGeometry(query, asking) : std::nullopt;
    };
}

std::optional<QSizeF> TerminalWindowController::pixelContentSize(int width, int height)
{
    TerminalCanvas *canvas = window_->terminalCanvas;
    if (!window_->isVisible() || window_->isMinimized() || !window_->windowHandle() || !canvas || !host_)
        return std::nullopt;
    const kit::TerminalOptions &options = workspace_->session().options();
    const std::optional<std::string> warning =
        TerminalFonts::resolve(options.font, host_->fontSize()).warning;
    Sizing::PixelRequestRoom room;
    room.limit = Sizing::contentRect(QRectF(window_->screen()->availableGeometry()), decorations()).size();
    room.scale = window_->devicePixelRatioF();
    room.canvas = canvas->size();
    room.geometry = geometryWithScrollbarFlag(options);
    room.footerHeight = [this, &warning](double w) { return footerHeight(w, warning); };
    room.policy = options.resizePolicy;
    room.cell = canvas->cellSize();
    room.smallestCell = cellOf(TerminalFonts::atSize(canvas->regularFont(), smallestFittedFontSize), *canvas);
    room.grid = {workspace_->session().columns(), workspace_->session().rows()};
    return Sizing::pixelContentSize(width, height, room);
}

void TerminalWindowController::applyRequestedSize(const ApplicationResizeRequest &request,
                                                  TerminalSession &session)
{
    if (&session != &workspace_->session() || !window_ || window_->changingFullScreen ||
        window_->isInLiveResize() || window_->isFullScreen())
        return;
    const std::optional<QRect> visible = visibleScreenFrame();
    if (!visible)
        return;
    std::optional<QSizeF> size;
    if (const auto *pixels = std::get_if<ApplicationResizeRequest::Pixels>(&request.value)) {
        size = pixelContentSize(pixels->width, pixels->height);
    } else {
        const kit::TerminalDimensions &grid =
            std::get<ApplicationResizeRequest::Grid>(request.value).dimensions;
        try {
            size = QSizeF(liveContentSize(grid, session.options(), visible));
        } catch (const kit::ProfileError &) {
            return; // nothing is shown: the remote side gets the size it has
        }
        session.resize(int(grid.columns()), int(grid.rows()));
    }
    if (!size)
        return;
    setContentSize(*size, visible);
    layOutContent();
    if (host_)
        host_->terminalResized();
}

void TerminalWindowController::applyRequestedPosition(QPoint point, TerminalSession &session)
{
    if (&session != &workspace_->session() || !window_ || !window_->isVisible() || window_->isMinimized() ||
        window_->isInLiveResize() || window_->changingFullScreen || window_->isFullScreen() ||
        !window_->windowHandle())
        return;
    const QScreen &screen = *window_->screen();
    const QRect visible = screen.availableGeometry();
    const QSize frame = currentFrame(*window_).size();
    if (frame.width() > visible.width() || frame.height() > visible.height())
        return;
    // The remote side counts in logical pixels as they come, with no scale applied.
    const QPointF origin = Sizing::requestedOrigin(point, QRectF(screen.geometry()));
    positionWindow(origin.toPoint(), visible);
}

std::optional<std::pair<int, int>>
TerminalWindowController::applicationGeometry(ApplicationGeometryQuery query, TerminalSession &session)
{
    if (&session != &workspace_->session() || !window_ || !window_->windowHandle())
        return std::nullopt;
    if (query == ApplicationGeometryQuery::position)
        return Sizing::positionReport(QRectF(currentFrame(*window_)), QRectF(window_->screen()->geometry()));
    layOutContent();
    const TerminalCanvas *canvas = window_->terminalCanvas;
    if (!canvas || canvas->source().session() != &session)
        return std::nullopt;
    return Sizing::pixelSizeReport(canvas->size(), window_->devicePixelRatioF());
}

} // namespace app
