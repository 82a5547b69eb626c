/*
 * The conversion of one Windows session into a ConnectionProfile, used only by the import
 * (windows_session_import.cpp). Each step reads the session through its WindowsSettingsReader,
 * appends its review notices there and throws one ProfileError sentence for a value it cannot
 * carry over faithfully. Profile: windows_session_conversion.cpp; terminal options:
 * windows_terminal_conversion.cpp; connection and proxy: windows_connection_conversion.cpp.
 */
#pragma once

#include "kit/records/connection_profile.h"
#include "kit/windows/windows_session_paths.h"
#include "kit/windows/windows_settings_reader.h"

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

namespace kit::windows_conversion {

// The validated profile of the session called `name`, with its serial binding and path repair.
ConnectionProfile convert(const std::string &name, WindowsSettingsReader &reader,
                          const std::optional<std::string> &serialDevice,
                          const std::set<std::string> &sessionNames,
                          const std::optional<WindowsSessionPathRepair> &pathRepair);

// The terminal and window settings, from the default options and the mapping tables.
TerminalOptions terminalOptions(WindowsSettingsReader &reader);

// One of the three clipboard-target settings: its mode and, for a named clipboard, the name.
std::pair<ClipboardShortcutMode, std::string>
clipboardTarget(std::string_view name, std::string_view windowsDefault, WindowsSettingsReader &reader);

// `destination` is the session's host, or empty for Default Settings; `sessionNames` holds the
// lower-cased names of every session of the export.
ConnectionOptions connectionOptions(WindowsSettingsReader &reader, std::string_view destination,
                                    const std::set<std::string> &sessionNames);
std::optional<ProxyOptions> proxyOptions(WindowsSettingsReader &reader, std::string_view destination,
                                         const std::set<std::string> &sessionNames);

} // namespace kit::windows_conversion
