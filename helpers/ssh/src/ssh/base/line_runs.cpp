/*
 * Runs of one kind of log line (see line_runs.h).
 */
#include "ssh/base/line_runs.h"

#include <utility>

namespace ssh {

LineRuns::Kind LineRuns::add(std::function<void(size_t count)> tell)
{
    runs_.push_back({std::move(tell)});
    return Kind(runs_.size() - 1);
}

bool LineRuns::meet(Kind kind)
{
    Run &run = runs_[kind.index_];
    const Millis now = clock_();
    // A whole interval without one since the last line: the run was over.
    if (run.met > 0 && run.met == run.told && now >= run.toldAt + interval_)
        run.met = 0;
    if (run.met++ > 0)
        return false;
    run.told = 1;
    run.toldAt = now;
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

void LineRuns::over(Kind kind)
{
    Run &run = runs_[kind.index_];
    const Millis now = clock_();
    if (run.met > run.told && (!run.countedOnce || now >= run.toldAt + interval_))
        count(run, now);
}

void LineRuns::finish()
{
    for (Run &run : runs_) {
        if (run.met > run.told)
            run.tell(run.met);
        run.met = run.told = 0;
    }
}

std::optional<LineRuns::Millis> LineRuns::nextDeadline() const
{
    std::optional<Millis> next;
    for (const Run &run : runs_)
        if (run.met > run.told && (!next || run.toldAt + interval_ < *next))
            next = run.toldAt + interval_;
    return next;
}

void LineRuns::tick()
{
    const Millis now = clock_();
    for (Run &run : runs_)
        if (run.met > run.told && now >= run.toldAt + interval_)
            count(run, now);
}

} // namespace ssh
