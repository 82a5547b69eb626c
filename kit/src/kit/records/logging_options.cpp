/*
 * Validation and JSON coding of LoggingOptions (logging_options.h).
 */
#include "kit/records/logging_options.h"

#include "kit/base/profile_error.h"
#include "text/peer_text.h"

namespace kit {

void LoggingOptions::validate() const
{
    if (mode == SessionLogMode::none)
        return; // the path stays in the record, unused
    bool acceptable = path.starts_with('/') && !path.ends_with('/') && path.size() < 4096 &&
                      !common::containsUnsafeDisplayScalar(path);
    if (!acceptable)
        throw ProfileError(
            "Choose an absolute log file path, without control characters, shorter than 4096 bytes.");
}

LoggingOptions LoggingOptions::fromJson(const Json &j, const std::string &path)
{
    JsonObject o(j, path);
    LoggingOptions l;
    l.mode = o.required<SessionLogMode>("mode");
    l.path = o.required<std::string>("path");
    l.existingFile = o.required<ExistingLogFile>("existingFile");
    l.flushFrequently = o.required<bool>("flushFrequently");
    l.includeHeader = o.required<bool>("includeHeader");
    return l;
}

Json LoggingOptions::toJson() const
{
    return {
        {"mode", encodeJson(mode)},
        {"path", path},
        {"existingFile", encodeJson(existingFile)},
        {"flushFrequently", flushFrequently},
        {"includeHeader", includeHeader},
    };
}

} // namespace kit
