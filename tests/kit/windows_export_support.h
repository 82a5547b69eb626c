/*
 * Registry exports of Windows sessions written in the tests: value lines, session sections, the
 * whole file, and the import of one session "s" beside an empty Default Settings session, so a
 * skipped "s" still leaves an import whose notices can be read.
 */
#pragma once

#include "kit/windows/windows_session_import.h"

#include "kit_test_support.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kit_test {

inline const std::string sessionsKey = "HKEY_CURRENT_USER\\Software\\Brackenholt\\Morva\\Sessions\\";

// "name"="value", with the export's two escapes.
inline std::string str(const std::string &name, const std::string &value)
{
    std::string escaped;
    for (char c : value) {
        if (c == '\\' || c == '"')
            escaped += '\\';
        escaped += c;
    }
    return "\"" + name + "\"=\"" + escaped + "\"";
}

// "name"=dword:xxxxxxxx, a negative number as its 32-bit two's complement.
inline std::string dword(const std::string &name, std::int64_t value)
{
    char digits[9];
    std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(static_cast<std::uint32_t>(value)));
    return "\"" + name + "\"=dword:" + digits;
}

inline std::string section(const std::string &path, const std::vector<std::string> &lines)
{
    std::string text = "[" + path + "]\r\n";
    for (const auto &line : lines)
        text += line + "\r\n";
    return text + "\r\n";
}

inline std::string session(const std::string &encodedName, const std::vector<std::string> &lines)
{
    return section(sessionsKey + encodedName, lines);
}

inline std::string exportOf(const std::vector<std::string> &sections)
{
    std::string text = "Windows Registry Editor Version 5.00\r\n\r\n";
    for (const auto &s : sections)
        text += s;
    return text;
}

inline kit::WindowsSessionImport
decodeUtf8(const std::string &text, const std::map<std::string, std::string> &serial = {},
           const std::map<std::string, kit::WindowsSessionPathRepair> &repairs = {})
{
    return kit::WindowsSessionImport::decode(text, kit::WindowsSessionEncoding::utf8, serial, repairs);
}

// The messages of the notices about `session`, in order.
template <typename Import> // a WindowsSessionImport or a SessionsFileImport
std::vector<std::string> messagesFor(const Import &import, const std::string &session)
{
    std::vector<std::string> messages;
    for (const auto &notice : import.notices)
        if (notice.session == session)
            messages.push_back(notice.message);
    return messages;
}

struct SessionResult {
    std::optional<kit::ConnectionProfile> profile;
    std::vector<std::string> notices; // of "s", in order
    std::string skipped; // the sentence it was skipped with, or empty

    // The one notice that begins with `start`, or "(none)".
    std::string noticeStarting(const std::string &start) const
    {
        std::string found = "(none)";
        for (const auto &n : notices)
            if (n.starts_with(start))
                found = found == "(none)" ? n : "(several)";
        return found;
    }
};

// The session "s" with `lines`, imported beside an empty Default Settings session.
inline SessionResult importSession(const std::vector<std::string> &lines,
                                   const std::optional<std::string> &serialDevice = {},
                                   const std::optional<kit::WindowsSessionPathRepair> &repair = {})
{
    std::map<std::string, std::string> serial;
    if (serialDevice)
        serial["s"] = *serialDevice;
    std::map<std::string, kit::WindowsSessionPathRepair> repairs;
    if (repair)
        repairs["s"] = *repair;
    auto import =
        decodeUtf8(exportOf({session("Default%20Settings", {}), session("s", lines)}), serial, repairs);
    SessionResult result;
    for (const auto &p : import.archive.profiles())
        if (p.name == "s")
            result.profile = p;
    result.notices = messagesFor(import, "s");
    const std::string skip = "Session skipped: ";
    if (!result.notices.empty() && result.notices.front().starts_with(skip))
        result.skipped = result.notices.front().substr(skip.size());
    return result;
}

// The sentence of a value that cannot be carried over.
inline std::string unsupportedValue(const std::string &name)
{
    return name + " has an unsupported type or value.";
}

// An SSH session to a host, with `more` after its endpoint.
inline std::vector<std::string> sshTo(const std::string &host, std::vector<std::string> more = {})
{
    more.insert(more.begin(), str("HostName", host));
    return more;
}

} // namespace kit_test
