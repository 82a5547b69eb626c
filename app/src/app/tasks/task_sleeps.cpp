/*
 * Sleeps and yields over QTimer. A QTimer measures on the monotonic clock on Linux.
 */
#include "app/tasks/task_sleeps.h"

#include <qcoro/qcorotimer.h>

#include <QTimer>

namespace app {

Task<> sleepFor(std::chrono::milliseconds duration)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    timer.start(duration);
    co_await timer;
}

Task<> yieldOnce() { co_await sleepFor(std::chrono::milliseconds(0)); }

} // namespace app
