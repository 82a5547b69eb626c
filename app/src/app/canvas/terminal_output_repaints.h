/*
 * TerminalOutputRepaints: the one queue that spreads the output-driven repaints of slow canvases
 * in background windows over time: at most one canvas drawn per slot, slots at least 1/60 s
 * apart, the first timer at least 4 ms away. Canvases that are gone, hidden or up to date cost
 * nothing. The clock and the one-shot timer are a RepaintTimer, so tests run it on fake time.
 */
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <deque>
#include <functional>
#include <optional>

namespace app {

// What the queue needs of a canvas. lifetime() is the QObject whose destruction ends it.
class PacedCanvas {
public:
    virtual ~PacedCanvas() = default;
    virtual QObject *lifetime() = 0;
    virtual bool showsLatestRevision() const = 0;
    virtual void markNeedsDisplay() = 0;
    // In a window that is visible and not minimised.
    virtual bool isOnScreen() const = 0;
    virtual void displayNow() = 0;
};

class RepaintTimer {
public:
    virtual ~RepaintTimer() = default;
    virtual double uptime() const = 0; // seconds on a monotonic clock
    virtual void start(double delaySeconds, std::function<void()> fire) = 0;
};

// The event loop's timer and a monotonic clock.
class QtRepaintTimer : public RepaintTimer {
public:
    QtRepaintTimer();
    double uptime() const override;
    void start(double delaySeconds, std::function<void()> fire) override;

private:
    QElapsedTimer clock_;
    QTimer timer_;
    std::function<void()> fire_;
};

class TerminalOutputRepaints {
public:
    static constexpr double slotSeconds = 1.0 / 60.0;
    static constexpr double minimumDelaySeconds = 0.004;

    explicit TerminalOutputRepaints(RepaintTimer &timer) : timer_(timer) {}
    TerminalOutputRepaints(const TerminalOutputRepaints &) = delete;
    TerminalOutputRepaints &operator=(const TerminalOutputRepaints &) = delete;

    // The queue of every canvas of the application, on the event loop's timer.
    static TerminalOutputRepaints &shared();

    // A canvas already queued keeps its place.
    void request(PacedCanvas &canvas);
    std::size_t pendingCount() const { return pending_.size(); }
    bool isArmed() const { return armed_; }

private:
    struct Request {
        QPointer<QObject> lifetime;
        PacedCanvas *canvas;
        bool isGone() const { return lifetime.isNull(); }
    };

    void schedule();
    void paintNext();

    RepaintTimer &timer_;
    std::deque<Request> pending_;
    bool armed_ = false;
    double nextPaintTime_ = 0;
};

// The smoothed duration of a canvas's draws: a slower draw raises it at once, a faster one
// lowers it by a fifth of the difference.
class DrawTimeAverage {
public:
    static constexpr double slowSeconds = 0.008;

    void add(double seconds);
    bool isSlow() const { return seconds_ && *seconds_ >= slowSeconds; }
    std::optional<double> seconds() const { return seconds_; }

private:
    std::optional<double> seconds_;
};

// Output for a slowly drawn canvas in a window that is not active waits for a paced slot; every
// other change is drawn at the next paint.
bool pacesRepaint(bool outputArrived, bool windowIsActive, const DrawTimeAverage &drawTime);

} // namespace app
