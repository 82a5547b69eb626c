/*
 * The standard ISO 8601 text of a moment: calendar date and time in UTC to whole seconds with the
 * suffix Z ("2026-03-01T09:15:00Z"), as the event log and other copied texts show dates.
 */
#pragma once

#include <chrono>
#include <string>

namespace kit {

using Date = std::chrono::system_clock::time_point;

// Fractions of a second are dropped (rounded towards the past).
std::string iso8601Text(Date date);

} // namespace kit
