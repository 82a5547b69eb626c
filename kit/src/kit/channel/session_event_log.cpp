/*
 * The session event log (session_event_log.h): cleaning, the 1,000-event bound and the copied text.
 */
#include "kit/channel/session_event_log.h"

#include "kit/text/display_text.h"

namespace kit {

SessionEvent::SessionEvent(std::string_view message, Date date)
    : id(Uuid::random()), date(date), message(singleLineDisplayText(message, maximumMessageScalars))
{
}

void SessionEventLog::append(std::string_view message, Date date)
{
    events_.emplace_back(message, date);
    while (events_.size() > maximumEvents) {
        events_.pop_front();
        ++discardedCount_;
    }
}

std::string SessionEventLog::text(const std::optional<std::set<Uuid>> &selection) const
{
    std::string out;
    for (const auto &event : events_) {
        if (selection && !selection->contains(event.id))
            continue;
        if (!out.empty())
            out += '\n';
        out += iso8601Text(event.date);
        out += '\t';
        out += event.message;
    }
    return out;
}

} // namespace kit
