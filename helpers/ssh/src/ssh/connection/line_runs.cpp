/*
 * Runs of one kind of log line (see line_runs.h).
 */
#include "ssh/connection/line_runs.h"

#include <utility>

namespace ssh {

size_t LineRuns::add(std::function<void(size_t count)> tell)
{
    runs_.push_back({std::move(tell)});
    return runs_.size() - 1;
}

bool LineRuns::meet(size_t kind)
{
    Run &run = runs_[kind];
    if (run.met++ > 0)
        return false;
    run.told = 1;
    run.toldAt = steadyNow();
    run.countedOnce = false;
    return true;
}

void LineRuns::count(Run &run, Millis now)
{
    run.told = run.met;
    run.toldAt = now;
    run.countedOnce = true;
    run.tell(run.met);
}

void LineRuns::over(size_t kind)
{
    Run &run = runs_[kind];
    const Millis now = steadyNow();
    if (run.met > run.told && (!run.countedOnce || now >= run.toldAt + interval_))
        count(run, now);
}

void LineRuns::finish()
{
    for (Run &run : runs_)
        if (run.met > run.told) {
            run.told = run.met;
            run.tell(run.met);
        }
}

std::optional<Millis> LineRuns::nextDeadline() const
{
    std::optional<Millis> next;
    for (const Run &run : runs_)
        if (run.met > 0 && (!next || run.toldAt + interval_ < *next))
            next = run.toldAt + interval_;
    return next;
}

void LineRuns::tick()
{
    const Millis now = steadyNow();
    for (Run &run : runs_) {
        if (run.met == 0 || now < run.toldAt + interval_)
            continue;
        if (run.met > run.told)
            count(run, now);
        else
            run.met = 0; // a whole interval without one: the run is over
    }
}

} // namespace ssh
