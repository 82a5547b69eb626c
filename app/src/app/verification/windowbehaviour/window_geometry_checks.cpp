/*
 * The window geometry report checks (window_geometry_checks.h). Positions are the window
 * frame's top-left from the screen's top-left in logical pixels; sizes are the canvas in backing
 * pixels, height before width, as the terminal reports them.
 */
#include "app/verification/windowbehaviour/window_geometry_checks.h"

#include "app/application/app_model.h"
#include "app/canvas/terminal_canvas.h"
#include "app/session/terminal_session.h"
#include "app/ui/window_placement.h"
#include "app/verification/core/report_text.h"
#include "app/verification/core/require.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/serial_fixture.h"
#include "app/verification/core/sheet_selftest.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/core/window_steps.h"
#include "app/verification/windowbehaviour/two_x_placement.h"
#include "app/verification/windowbehaviour/typed_window_requests.h"
#include "app/window/terminal_host_window.h"
#include "app/window/terminal_window_controller.h"

#include <QScreen>

#include <cmath>

namespace app::verification {

namespace {

using namespace std::chrono_literals;

constexpr std::string_view wireScript =
    "import os, select, sys, tty\n"
    "tty.setraw(0)\n"
    "for number, request in enumerate(sys.argv[1:]):\n"
    "    os.write(1, ('GEOM_READY_%d\\r\\n' % number).encode())\n"
    "    if os.read(0, 1) != b'x':\n"
    "        break\n"
    "    os.write(1, request.encode())\n"
    "    reply = bytearray()\n"
    "    while select.select([0], [], [], 0.4)[0]:\n"
    "        reply.extend(os.read(0, 1024))\n"
    "    os.write(1, ('GEOM_RESULT_%d:%s\\r\\n' % (number, reply.hex() or 'NONE')).encode())";
static_assert(wireScript.size() == 419);

// 150 reads of the terminal text, 20 ms apart.
constexpr BoundedWait lineWait{149, 20ms};
// Where the window is placed, and moved later, from the visible area's and the screen's corner.
constexpr QPoint placementInset(32, 24);
constexpr QPoint laterMove(35, 30);
constexpr QSize resizedContent(628, 432);

kit::TerminalOptions geometryFixtureOptions()
{
    kit::TerminalOptions options;
    options.initialDimensions = kit::TerminalDimensions(80, 24);
    options.font = kit::TerminalFont{"Menlo-Regular", 14};
    return options;
}

std::string csi(std::string_view body) { return "\x1b[" + std::string(body); }

std::string positionReply(int left, int top)
{
    return csi("3;" + std::to_string(left) + ";" + std::to_string(top) + "t");
}

std::string pixelReply(int width, int height)
{
    return csi("4;" + std::to_string(height) + ";" + std::to_string(width) + "t");
}

// The window frame from the screen's corner and the canvas in backing pixels, rounded.
struct Measurement {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

class GeometryRun {
public:
    GeometryRun(TerminalSession &session, TerminalHostWindow &window, const QScreen &screen)
        : session_(session), window_(window), screen_(screen)
    {
    }

    TerminalHostWindow &window() const { return window_; }
    const TerminalSession &session() const { return session_; }

    // The rest of the first line of the terminal text that starts with `prefix`.
    Task<std::string> waitFor(std::string prefix)
    {
        std::optional<std::string> rest;
        Task<bool> shown = waitBounded(lineWait, [this, &prefix, &rest] {
            rest = lineAfter(session_.copy(true), prefix);
            return rest.has_value();
        });
        co_await shown;
        require(rest.has_value(), "Timed out waiting for " + prefix);
        co_return *rest;
    }

    // Batch `number` let go, then what the child read back.
    Task<std::string> readReply(int number)
    {
        const std::string index = std::to_string(number);
        Task<std::string> ready = waitFor("GEOM_READY_" + index);
        co_await ready;
        session_.input("x");
        Task<std::string> result = waitFor("GEOM_RESULT_" + index + ":");
        co_return co_await result;
    }

    Measurement measure() const
    {
        const QRect frame = currentFrame(window_);
        const QRect screen = screen_.geometry();
        const TerminalCanvas &canvas = *window_.terminalCanvas;
        const double ratio = window_.devicePixelRatioF();
        return {frame.left() - screen.left(), frame.top() - screen.top(),
                int(std::lround(canvas.width() * ratio)), int(std::lround(canvas.height() * ratio))};
    }

private:
    static std::optional<std::string> lineAfter(std::string_view text, std::string_view prefix)
    {
        for (std::size_t start = 0; start < text.size();) {
            const std::size_t end = std::min(text.find('\n', start), text.size());
            const std::string_view line = text.substr(start, end - start);
            if (line.starts_with(prefix))
                return std::string(line.substr(prefix.size()));
            start = end + 1;
        }
        return std::nullopt;
    }

    TerminalSession &session_;
    TerminalHostWindow &window_;
    const QScreen &screen_;
};

// The fixture in a new window of the model, placed and settled on the screen.
Task<GeometryRun> openGeometryRun(AppModel &model, QScreen &screen, int x, int y)
{
    const std::array<std::string, 4> batches = geometryBatches(x, y);
    std::vector<std::string> arguments{"-u", "-c", std::string(wireScript)};
    arguments.insert(arguments.end(), batches.begin(), batches.end());
    auto owned = std::make_unique<TerminalSession>(geometryFixtureOptions());
    owned->launch(localRequest(model, "/usr/bin/python3", std::move(arguments), "Geometry wire fixture"));
    TerminalSession &session = *owned;
    model.replace(std::move(owned), nullptr);
    TerminalWindowController *controller = model.terminalController();
    require(controller && controller->window(), "Missing window geometry fixture");
    TerminalHostWindow &window = *controller->window();

    Task<bool> placed = moveOntoTwoXScreen(window, screen, placementInset);
    co_await placed;
    layoutContent(window);
    require(onScreenAtTwoX(window, screen) && window.terminalCanvas,
            "Fixture window did not reach the 2x display");
    co_return GeometryRun(session, window, screen);
}

} // namespace

std::string_view geometryWireScript() { return wireScript; }

std::array<std::string, 4> geometryBatches(int x, int y)
{
    const std::string position = csi("13t"), pixels = csi("14t");
    return {position + pixels + csi("18t"), positionReply(x, y) + csi("4;800;1200t") + position + pixels,
            pixels + position, position + pixels};
}

std::string hexText(std::string_view bytes)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    for (const unsigned char byte : bytes) {
        hex += digits[byte >> 4];
        hex += digits[byte & 0xf];
    }
    return hex;
}

Task<> windowGeometryChecks(AppModel &model, const Check &check)
{
    QScreen *screen = chosenTwoXScreen();
    require(screen != nullptr, "Window geometry verification needs a logged-in 2x display");
    const QPoint visible = screen->availableGeometry().topLeft() - screen->geometry().topLeft();
    const int x = visible.x() + 80, y = visible.y() + 70;
    Task<GeometryRun> opening = openGeometryRun(model, *screen, x, y);
    GeometryRun run = co_await opening;
    printLine("DISPLAY geometry queries: " + screen->name().toStdString() + ", " +
              decimalText(run.window().devicePixelRatioF()) + "\u00D7");

    Task<std::string> first = run.readReply(0);
    const std::string blocked = co_await first;
    check(blocked == hexText(csi("8;24;80t")),
          "Default withholds geometry replies and preserves the exact 80\u00D724 grid report");

    applyLive(model, requestBlock(false));
    Task<std::string> second = run.readReply(1);
    const std::string requested = co_await second;
    const Measurement moved = run.measure();
    check(requested ==
                  hexText(positionReply(moved.left, moved.top) + pixelReply(moved.width, moved.height)) &&
              moved.left == x && moved.top == y && moved.width == 1200 && moved.height == 800 &&
              kernelSize(run.session()) == GridSize{67, 18},
          "Same-batch move and resize report exact bytes " + requested + ", position " +
              std::to_string(moved.left) + "," + std::to_string(moved.top) + ", canvas " +
              std::to_string(moved.width) + "\u00D7" + std::to_string(moved.height) + ", PTY 67\u00D718");

    setContentSize(run.window(), resizedContent);
    run.window().move(screen->geometry().topLeft() + QPoint(x, y) + laterMove);
    Task<std::string> third = run.readReply(2);
    const std::string fresh = co_await third;
    const Measurement changed = run.measure();
    check(fresh == hexText(pixelReply(changed.width, changed.height) +
                           positionReply(changed.left, changed.top)) &&
              changed.left == x + laterMove.x() && changed.top == y + laterMove.y() &&
              changed.width == 1256 && changed.height == 864,
          "AppKit changes report fresh exact bytes " + fresh + " in query order");

    applyLive(model, requestBlock(true));
    Task<std::string> fourth = run.readReply(3);
    const std::string reblocked = co_await fourth;
    check(reblocked == "NONE", "Live reblocking withholds both geometry replies");
}

Task<> windowGeometrySelftest(AppModel &model, bool)
{
    Task<> run = sheetSelftest(model, {windowGeometryChecks, "windowGeometryChecks", nullptr, "", ""});
    co_await run;
}

} // namespace app::verification
