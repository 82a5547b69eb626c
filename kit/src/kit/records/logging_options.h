/*
 * LoggingOptions: whether and how a session's terminal output goes to a log file. The terminal
 * session hands its fields to the engine's session-log calls; the record is coded inside the
 * saved session (connection_profile.h) with all five keys required.
 */
#pragma once

#include "kit/base/json_coding.h"
#include "kit/base/tabled_enum.h"

#include <string>
#include <string_view>

namespace kit {

// Raw values are the engine's log types.
enum class SessionLogMode { none, printable, raw };

// Raw values are the engine's clash policies.
enum class ExistingLogFile { ask, append, overwrite };

template <>
struct EnumTable<SessionLogMode> {
    static constexpr std::array<TitledRow<SessionLogMode, int>, 3> rows{{
        {SessionLogMode::none, 0, "None"},
        {SessionLogMode::printable, 1, "Printable output"},
        {SessionLogMode::raw, 2, "All session output"},
    }};
};

template <>
struct EnumTable<ExistingLogFile> {
    static constexpr std::array<TitledRow<ExistingLogFile, int>, 3> rows{{
        {ExistingLogFile::ask, -1, "Ask"},
        {ExistingLogFile::append, 0, "Append"},
        {ExistingLogFile::overwrite, 1, "Overwrite"},
    }};
};

struct LoggingOptions {
    SessionLogMode mode = SessionLogMode::none;
    std::string path; // may hold the engine's file-name placeholders
    ExistingLogFile existingFile = ExistingLogFile::ask;
    bool flushFrequently = true;
    bool includeHeader = true;

    // With logging on, the path must be absolute, name a file, stay under 4096 bytes and hold no
    // control character. Throws ProfileError.
    void validate() const;

    static LoggingOptions fromJson(const Json &j, const std::string &path = {});
    Json toJson() const;

    friend bool operator==(const LoggingOptions &, const LoggingOptions &) = default;
};

} // namespace kit
