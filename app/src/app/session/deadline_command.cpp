/*
 * DeadlineCommand (deadline_command.h): the state steps of one command with a deadline. Each step
 * says whether a published value changed, so the owner announces only real changes.
 */
#include "app/session/deadline_command.h"

namespace app {

DeadlineCommand::Effect DeadlineCommand::set(bool ready, bool pending, std::optional<std::string> error)
{
    if (ready == ready_ && pending == pending_ && error == error_)
        return {};
    ready_ = ready;
    pending_ = pending;
    error_ = std::move(error);
    Effect effect;
    effect.changed = true;
    return effect;
}

DeadlineCommand::Effect DeadlineCommand::reset()
{
    deadline_.reset();
    timedOut_ = false;
    return set(false, false, std::nullopt);
}

DeadlineCommand::Effect DeadlineCommand::stop()
{
    deadline_.reset();
    return set(false, false, error_);
}

DeadlineCommand::Effect DeadlineCommand::setReady(bool ready) { return set(ready, pending_, error_); }

DeadlineCommand::Effect DeadlineCommand::sent(Clock::time_point now)
{
    deadline_ = now + row_->timeout;
    Effect effect = set(ready_, true, std::nullopt);
    effect.event = row_->requested;
    return effect;
}

DeadlineCommand::Effect DeadlineCommand::unsent()
{
    timedOut_ = true;
    Effect effect = set(false, pending_, std::string(row_->unsent));
    effect.closeChannel = row_->failureClosesChannel;
    effect.event = row_->unsent;
    return effect;
}

DeadlineCommand::Effect DeadlineCommand::finish(Outcome outcome)
{
    if (timedOut_) {
        Effect effect;
        effect.event = row_->late;
        return effect;
    }
    deadline_.reset();
    std::optional<std::string> error;
    if (outcome.failed)
        error = outcome.line;
    Effect effect = set(outcome.staysReady && ready_, false, std::move(error));
    effect.event = std::move(outcome.line);
    return effect;
}

DeadlineCommand::Effect DeadlineCommand::timeOut()
{
    timedOut_ = true;
    deadline_.reset();
    Effect effect = set(ready_ && !row_->failureClosesChannel, false, std::string(row_->timedOut));
    effect.closeChannel = row_->failureClosesChannel;
    effect.event = row_->timedOut;
    return effect;
}

DeadlineCommand::Effect DeadlineCommand::check(Clock::time_point now, bool channelOpen)
{
    // A channel gone while waiting loses the result as surely as the clock does.
    if (pending_ && (!channelOpen || (deadline_ && now > *deadline_)))
        return timeOut();
    if (!channelOpen && row_->failureClosesChannel) {
        deadline_.reset();
        return set(false, false, error_);
    }
    return {};
}

} // namespace app
