/*
 * SessionEvent and SessionEventLog: a session's short log of what happened to it (start and end,
 * refusals, channel errors, the helper's event lines). Every message is cleaned to one line of at
 * most 4,096 scalars before it is stored; the log keeps the newest 1,000 events and counts the
 * rest. The session appends to it; the event-log window lists it and copies text(selection).
 */
#pragma once

#include "kit/base/iso8601_date.h"
#include "kit/base/uuid.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace kit {

struct SessionEvent {
    static constexpr std::size_t maximumMessageScalars = 4096;

    // A new identifier, the date, and the message without control characters (Cc, Cf) or
    // bidirectional controls, cut after maximumMessageScalars.
    SessionEvent(std::string_view message, Date date);

    Uuid id;
    Date date;
    std::string message;

    friend bool operator==(const SessionEvent &, const SessionEvent &) = default;
};

class SessionEventLog {
public:
    static constexpr std::size_t maximumEvents = 1000;

    void append(std::string_view message, Date date);

    // Oldest first.
    const std::deque<SessionEvent> &events() const { return events_; }
    // How many of the oldest events were dropped to keep maximumEvents.
    std::int64_t discardedCount() const { return discardedCount_; }

    // One line per kept event, in log order: its date in ISO 8601, a TAB, its message; lines
    // joined by LF with none after the last. Without a selection every event is kept.
    std::string text(const std::optional<std::set<Uuid>> &selection = std::nullopt) const;

private:
    std::deque<SessionEvent> events_;
    std::int64_t discardedCount_ = 0;
};

} // namespace kit
