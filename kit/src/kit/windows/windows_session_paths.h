/*
 * The key and log paths of Windows sessions that need a path of this computer before import:
 * the request the path repair dialog shows for one session, and the answer it gives back. The
 * operations are members of WindowsSessionImport (windows_session_import.h), defined in
 * windows_session_paths.cpp.
 */
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kit {

struct WindowsSessionPathRequest {
    static constexpr std::string_view invalidPath = "Unspecified or invalid Windows path";

    std::string sessionName;
    std::optional<std::string> privateKey; // the Windows key path to show, when it needs repair
    std::optional<std::string> logFile; // the Windows log path to show, when it needs repair

    friend bool operator==(const WindowsSessionPathRequest &, const WindowsSessionPathRequest &) = default;
};

struct WindowsSessionPathRepair {
    std::optional<std::string> privateKey;
    std::optional<std::string> logFile;

    friend bool operator==(const WindowsSessionPathRepair &, const WindowsSessionPathRepair &) = default;
};

} // namespace kit
