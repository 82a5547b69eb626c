/*
 * The one form in which a report line shows an error value itself: its type's plain name and
 * its message, as TypeName(message: "<text>"). The names come from a fixed list of the error
 * types a run can meet, never from the compiler, so a line reads the same on every build.
 */
#pragma once

#include <exception>
#include <string>

namespace app::verification {

// ProfileError(message: "<sentence>") for our own errors; for others the nearest listed type
// ("SystemError", "RuntimeError", "LogicError", ..., else "Error") with what() as the message.
// The message is quoted as quotedText quotes it.
std::string errorValueText(const std::exception &error);

// "SNAPSHOT failed: " and the error's value, then the end of the run with status 1.
[[noreturn]] void endSnapshotFailed(const std::exception &error);

} // namespace app::verification
