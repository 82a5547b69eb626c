/*
 * The shared repaint queue and the draw-time average (terminal_output_repaints.h).
 */
#include "app/canvas/terminal_output_repaints.h"

#include <algorithm>
#include <cmath>

namespace app {

QtRepaintTimer::QtRepaintTimer()
{
    clock_.start();
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
        if (auto fire = std::move(fire_))
            fire();
    });
}

double QtRepaintTimer::uptime() const { return double(clock_.nsecsElapsed()) / 1e9; }

void QtRepaintTimer::start(double delaySeconds, std::function<void()> fire)
{
    fire_ = std::move(fire);
    timer_.start(int(std::ceil(delaySeconds * 1000)));
}

TerminalOutputRepaints &TerminalOutputRepaints::shared()
{
    // Never destroyed: it serves until the process ends, after the event loop is gone.
    static auto *queue = new TerminalOutputRepaints(*new QtRepaintTimer);
    return *queue;
}

void TerminalOutputRepaints::request(PacedCanvas &canvas)
{
    std::erase_if(pending_, [](const Request &r) { return r.isGone(); });
    const bool queued = std::any_of(pending_.begin(), pending_.end(),
                                    [&canvas](const Request &r) { return r.canvas == &canvas; });
    if (!queued)
        pending_.push_back({canvas.lifetime(), &canvas});
    schedule();
}

void TerminalOutputRepaints::schedule()
{
    if (armed_ || pending_.empty())
        return;
    armed_ = true;
    const double delay = std::max(nextPaintTime_ - timer_.uptime(), minimumDelaySeconds);
    timer_.start(delay, [this] { paintNext(); });
}

void TerminalOutputRepaints::paintNext()
{
    const double now = timer_.uptime();
    while (!pending_.empty()) {
        const Request request = pending_.front();
        pending_.pop_front();
        if (request.isGone() || request.canvas->showsLatestRevision())
            continue;
        request.canvas->markNeedsDisplay();
        if (request.canvas->isOnScreen()) {
            request.canvas->displayNow();
            break;
        }
    }
    nextPaintTime_ = now + slotSeconds;
    armed_ = false;
    schedule();
}

void DrawTimeAverage::add(double seconds)
{
    seconds_ = seconds_ ? std::max(seconds, 0.8 * *seconds_ + 0.2 * seconds) : seconds;
}

bool pacesRepaint(bool outputArrived, bool windowIsActive, const DrawTimeAverage &drawTime)
{
    return outputArrived && !windowIsActive && drawTime.isSlow();
}

} // namespace app
