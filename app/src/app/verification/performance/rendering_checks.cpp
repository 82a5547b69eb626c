/*
 * The idle-repaint check group and the "rendering" self-test (core/suite_entries.h): a child-less
 * terminal with nothing blinking stops painting once its output is drawn, and new output still
 * paints it at once. The counts are the real pacing's: the session's tick and the repaint queue
 * run during every pause.
 */
#include "app/application/app_model.h"
#include "app/canvas/terminal_canvas.h"
#include "app/session/terminal_session.h"
#include "app/verification/core/find_canvas.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/sheet_selftest.h"
#include "app/verification/core/suite_entries.h"
#include "app/window/terminal_host_window.h"
#include "app/window/terminal_window_controller.h"

#include "kit/base/profile_error.h"

#include <QPointer>

#include <cstdint>
#include <memory>

using namespace std::chrono_literals;

namespace app::verification {

namespace {

constexpr BoundedWait renderingCanvasWait{100, 20ms};
constexpr BoundedWait renderingPaintWait{100, 10ms};
constexpr auto renderingSettle = 400ms;
constexpr auto renderingIdleWindow = 400ms;
// Paints an idle window may still complete: what was scheduled before it began.
constexpr std::uint64_t idlePaintLimit = 3;

kit::TerminalOptions renderingOptions()
{
    kit::TerminalOptions options;
    options.setFlag(kit::TerminalFlag::blink_cur, false);
    options.setFlag(kit::TerminalFlag::blinktext, false);
    return options;
}

} // namespace

Task<> renderingChecks(AppModel &model, const Check &check)
{
    auto owned = std::make_unique<TerminalSession>(renderingOptions());
    TerminalSession &session = *owned;
    model.replace(std::move(owned), static_cast<TerminalWindowController *>(nullptr));
    TerminalWindowController *controller = model.terminalController();
    QPointer<QWidget> window = controller ? controller->window() : nullptr;
    if (!window)
        throw kit::ProfileError("Rendering fixture window missing");

    Task<bool> shown =
        waitBounded(renderingCanvasWait, [&] { return window && findCanvas(window, &session); });
    co_await shown;
    QPointer<TerminalCanvas> canvas = window ? findCanvas(window, &session) : nullptr;
    if (!canvas)
        throw kit::ProfileError("Rendering fixture canvas missing");
    focusView(*window, *canvas);

    session.feed("IDLE_RENDER_READY\r\n");
    Task<> settled = pause(renderingSettle);
    co_await settled;
    const std::uint64_t idleStart = canvas ? canvas->paintCount() : 0;
    Task<> idle = pause(renderingIdleWindow);
    co_await idle;
    check(canvas && canvas->paintCount() - idleStart < idlePaintLimit,
          "an idle terminal does not sustain a polling/repaint feedback loop");

    const std::uint64_t mark = canvas ? canvas->paintCount() : 0;
    session.feed("OUTPUT_AFTER_IDLE\r\n");
    Task<bool> painted =
        waitBounded(renderingPaintWait, [&] { return !canvas || canvas->paintCount() != mark; });
    co_await painted;
    check(canvas && canvas->paintCount() > mark && containsText(engineText(session), "OUTPUT_AFTER_IDLE"),
          "new output still invalidates and paints a settled terminal");
}

Task<> renderingSelftest(AppModel &model, bool)
{
    Task<> run = sheetSelftest(model, {renderingChecks, "renderingChecks", nullptr, "", ""});
    co_await run;
}

} // namespace app::verification
