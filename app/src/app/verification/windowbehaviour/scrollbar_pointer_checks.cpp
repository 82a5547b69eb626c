/*
 * The pointer phase (scrollbar_pointer_checks.h): the fixture runs in a window of its own; each
 * side change goes to the session (reconfigure) and the canvas is laid out at once through
 * scrollbarControl before anything is measured or clicked. Clicks go to the canvas itself
 * (canvas_clicks.h); the fixture's answers arrive on the session's ticks, so they are polled.
 */
#include "app/verification/windowbehaviour/scrollbar_pointer_checks.h"

#include "app/application/app_model.h"
#include "app/canvas/terminal_canvas.h"
#include "app/canvas/terminal_composition.h"
#include "app/session/session_workspace.h"
#include "app/session/terminal_session.h"
#include "app/verification/core/find_canvas.h"
#include "app/verification/core/marked_text.h"
#include "app/verification/core/require.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/windowbehaviour/canvas_clicks.h"
#include "app/verification/windowbehaviour/counting_clipboard.h"
#include "app/verification/windowbehaviour/scrollbar_control.h"
#include "app/verification/windowbehaviour/typed_window_requests.h"
#include "app/window/terminal_host_window.h"
#include "app/window/terminal_window_controller.h"

#include <QScrollBar>

#include <array>
#include <memory>

namespace app::verification {

namespace {

using namespace std::chrono_literals;

constexpr BoundedWait fixtureReady{100, 25ms};
constexpr std::array<bool, 2> sides = {true, false}; // left, then right
constexpr int scrollerWidth = 16;

struct PointerFixture {
    TerminalSession &session;
    TerminalCanvas &canvas;
};

// The session's options with the scrollbar on that side, the canvas laid out for them.
QScrollBar &moveScrollbar(PointerFixture fixture, bool left)
{
    kit::TerminalOptions options = fixture.session.options();
    options.scrollbarOnLeft = left;
    fixture.session.reconfigure(options);
    return scrollbarControl(fixture.canvas);
}

QPointF cellCenter(const TerminalCanvas &canvas, int column, int row)
{
    return canvas.mapFrom(canvas.window(), canvas.cellCenterInWindow(column, row));
}

// Steps 2 to 6: the fixture launched in a new window, ready, its clipboard counted.
Task<PointerFixture> openFixture(AppModel &model, kit::TerminalOptions options)
{
    options.setValue(kit::TerminalValue::savelines, 256);
    auto owned = std::make_unique<TerminalSession>(options);
    owned->launch(pythonRequest(model, scrollbarMouseScript(), "Scrollbar coordinates"));
    TerminalSession &session = *owned;
    model.replace(std::move(owned), nullptr);
    Task<bool> ready = markerShown(session, "SCROLL_MOUSE_READY", fixtureReady);
    const bool shown = co_await ready;
    const TerminalWindowController *controller = model.terminalController();
    TerminalCanvas *canvas =
        controller && controller->window() ? findCanvas(controller->window(), &session) : nullptr;
    require(shown && canvas, "Raw scrollbar fixture missing");
    co_return PointerFixture{session, *canvas};
}

// Steps 6 to 8: one click per side reports the same cell to the fixture.
Task<> sameReportsOnBothSides(PointerFixture fixture)
{
    scrollbarControl(fixture.canvas);
    const int columns = fixture.session.columns();
    const int rows = fixture.session.rows();
    for (const bool left : sides) {
        moveScrollbar(fixture, left);
        require(fixture.session.columns() == columns && fixture.session.rows() == rows,
                "Changing scrollbar side changed raw grid");
        clickCanvas(fixture.canvas, cellCenter(fixture.canvas, 3, 2));
    }
    Task<bool> judged = markerShown(fixture.session, "SELECT_READY", fixtureReady);
    co_await judged;
    require(containsText(engineText(fixture.session), "SCROLL_MOUSE_OK") &&
                containsText(engineText(fixture.session), "SELECT_READY"),
            "Left/right native mouse coordinates changed exact SGR bytes");
}

// Step 9.6 and 9.7: the marked text starts at the text origin, and its first character's
// rectangle, taken to the screen and back, lands on a character.
void compositionMapsToText(const TerminalCanvas &canvas)
{
    const QPointF origin = canvas.compositionOrigin();
    require(origin.x() == canvas.geometry().textOriginX(), "Composition failed to follow text origin");
    canvas.prepareComposition();
    QRectF rect = canvas.composition().rectFor({0, 1}).rect;
    if (rect.height() == 0)
        rect.setHeight(canvas.cellSize().height);
    rect.translate(origin);
    const QRectF onScreen(canvas.mapToGlobal(rect.topLeft()), rect.size());
    const QPointF back = canvas.mapFromGlobal(onScreen.center());
    require(onScreen.width() > 0 && canvas.characterIndexAt(back) != TerminalComposition::notFound,
            "Composition screen geometry no longer maps to text");
}

// Step 9, per side: origins, the double-click word and the composition geometry.
void selectionAndComposition(PointerFixture fixture, bool left)
{
    const QScrollBar &scroller = moveScrollbar(fixture, left);
    const double expectedX = left ? 0 : fixture.canvas.width() - scrollerWidth;
    require(fixture.canvas.geometry().textOriginX() == (left ? 20 : 4) &&
                scroller.geometry().x() == expectedX,
            "Scrollbar and text origins disagree");
    doubleClickCanvas(fixture.canvas, cellCenter(fixture.canvas, 2, 0));
    require(fixture.session.copy(false) == "SELECT_LEFT_RIGHT", "Native selection offset is wrong");
    sendMarkedText(fixture.canvas, QStringLiteral("\u03bb"), 1, 0);
    compositionMapsToText(fixture.canvas);
    sendMarkedText(fixture.canvas, QString(), 0, 0);
    fixture.canvas.prepareComposition();
    fixture.canvas.update();
}

} // namespace

const std::string &scrollbarMouseScript()
{
    static const std::string script =
        "import os,tty,time;tty.setraw(0);os.write(1,b'\\x1b[?1000h\\x1b[?1006hSCROLL_MOUSE_READY\\r\\n');"
        "expected=b'\\x1b[<0;4;3M\\x1b[<0;4;3m'*2;data=b''\n"
        "while len(data)<len(expected):\n"
        " data+=os.read(0,len(expected)-len(data))\n"
        "os.write(1,b'SCROLL_MOUSE_OK\\r\\n' if data==expected else "
        "b'SCROLL_MOUSE_BAD_'+data.hex().encode()+b'\\r\\n');"
        "os.write(1,b'\\x1b[?1000l\\x1b[?1006l\\x1b[2J\\x1b[HSELECT_LEFT_RIGHT\\r\\nSELECT_READY\\r\\n');"
        "time.sleep(20)";
    return script;
}

const std::string &expectedScrollbarMouseReports()
{
    static const std::string reports = "\x1b[<0;4;3M\x1b[<0;4;3m\x1b[<0;4;3M\x1b[<0;4;3m";
    return reports;
}

Task<> scrollbarPointerChecks(AppModel &model, kit::TerminalOptions options)
{
    Task<PointerFixture> opening = openFixture(model, std::move(options));
    const PointerFixture fixture = co_await opening;
    const std::shared_ptr<const ClipboardCounts> clipboard = installCountingClipboard(fixture.session);
    Task<> reports = sameReportsOnBothSides(fixture);
    co_await reports;
    for (const bool left : sides)
        selectionAndComposition(fixture, left);
    require(clipboard->reads == 0 && clipboard->writes == 0,
            "Scrollbar mouse checks accessed the system clipboard");
    fixture.session.stop();
    Task<> ended = mousePresetWait(fixture.session);
    co_await ended;
    if (const TerminalWindowController *controller = model.terminalController())
        controller->window()->close();
    printLine("PASS left/right native SGR mouse bytes, local selection and composition screen mapping at "
              "non-default font metrics; clipboard untouched");
}

} // namespace app::verification
