/*
 * The stall probe (stall_probe.h): its flag rules, its sampling loop and the probe bound to the
 * stalled window.
 */
#include "app/verification/sessions/stall_probe.h"

#include "app/application/app_model.h"
#include "app/canvas/terminal_canvas.h"
#include "app/session/terminal_session.h"
#include "app/tasks/task_sleeps.h"
#include "app/verification/core/find_canvas.h"
#include "app/verification/core/report_text.h"
#include "app/verification/core/require.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/synthetic_input.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

namespace app::verification {

namespace {

constexpr int stallNarrowing = 64;
constexpr auto unresponsiveGap = std::chrono::milliseconds(250);
constexpr char stallInput[] = "probe-during-stall\r";
constexpr char stalledCanvasMissing[] = "Stalled terminal canvas missing";

bool isShownWindow(const QWidget *window) { return window && window->isVisible(); }

bool isKeyWindow(const QWidget *window) { return window && QApplication::activeWindow() == window; }

// "1.762 seconds".
std::string secondsText(StallClock::duration duration)
{
    char text[48];
    std::snprintf(text, sizeof text, "%.3f seconds", std::chrono::duration<double>(duration).count());
    return text;
}

std::string stallFailure(const StallSamples &samples)
{
    return "Stalled connection failed the resize, Configuration/Escape, or main-actor responsiveness "
           "check: resize=" +
           truthText(samples.flags.resized) + ", opened=" + truthText(samples.flags.opened) +
           ", returned=" + truthText(samples.flags.returned) + ", gap=" + secondsText(samples.largestGap);
}

} // namespace

void applyStallRule(StallFlags &flags, const StallWorld &world)
{
    if (!flags.resized) {
        if (world.repaintedNarrower()) {
            world.openConfiguration();
            flags.resized = true;
        }
    } else if (!flags.escaped) {
        if (world.configurationIsKey()) {
            world.pressEscape();
            flags.opened = true;
            flags.escaped = true;
        }
    } else if (!world.configurationShown() && world.terminalIsKey()) {
        flags.returned = true;
    }
}

Task<StallSamples> sampleStall(StallWorld world, StallClock::time_point start, StallNow now, WaitSleep sleep)
{
    StallSamples samples;
    StallClock::time_point previous = start;
    for (int iteration = 0; iteration < stallIterations; ++iteration) {
        Task<> slept = sleep(stallStep);
        co_await slept;
        const StallClock::time_point sampled = now();
        samples.largestGap = std::max(samples.largestGap, sampled - previous);
        previous = sampled;
        applyStallRule(samples.flags, world);
    }
    co_return samples;
}

Task<> exerciseStalledWindow(AppModel &model, QWidget *window, TerminalSession *session)
{
    const QPointer<QWidget> terminal = window;
    const QPointer<TerminalSession> stalled = session;
    const QPointer<TerminalCanvas> canvas = findCanvas(window, session);
    require(terminal && stalled && canvas, stalledCanvasMissing);

    const StallClock::time_point start = StallClock::now();
    const QSize noted = contentSize(*terminal);
    const int notedColumns = stalled->columns();
    const std::uint64_t notedPaints = canvas->paintCount();
    stalled->input(stallInput);
    setContentSize(*terminal, QSize(noted.width() - stallNarrowing, noted.height()));

    StallWorld world{
        .repaintedNarrower =
            [=] {
                return stalled && canvas && stalled->columns() < notedColumns &&
                       canvas->paintCount() > notedPaints;
            },
        .openConfiguration = [&model] { model.showConfiguration(false); },
        .configurationIsKey =
            [&model] {
                QWidget *configuration = model.configurationWindow();
                return isShownWindow(configuration) && isKeyWindow(configuration);
            },
        .pressEscape =
            [&model] {
                if (QWidget *configuration = model.configurationWindow())
                    sendKeyDown(*configuration, keyEvent(keyCode::escape));
            },
        .configurationShown = [&model] { return isShownWindow(model.configurationWindow()); },
        .terminalIsKey = [terminal] { return isKeyWindow(terminal); },
    };
    Task<StallSamples> sampling = sampleStall(std::move(world), start, &StallClock::now, sleepFor);
    const StallSamples samples = co_await sampling;

    const bool responsive = samples.flags.resized && samples.flags.opened && samples.flags.returned &&
                            terminal && canvas && terminal->focusWidget() == canvas.data() && stalled &&
                            stalled->isRunning() && stalled->hasChildProcess() &&
                            stalled->descriptor() >= 0 && stalled->slaveGuard() >= 0 &&
                            samples.largestGap < unresponsiveGap;
    require(responsive, stallFailure(samples));
    printLine("PASS terminal resized and repainted, Configuration opened and Escape restored terminal focus "
              "during " +
              secondsText(StallClock::now() - start) + " of peer silence (maximum main-actor sample gap " +
              secondsText(samples.largestGap) + ")");
}

} // namespace app::verification
