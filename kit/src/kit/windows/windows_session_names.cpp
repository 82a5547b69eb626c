/*
 * The two name rules of the Windows import (windows_session_import.h): a session key's encoded
 * name read back into the session name through the chosen code page (windows_session_encoding.h),
 * and the device path a serial session is bound to.
 */
#include "kit/windows/windows_session_import.h"

#include "kit/base/profile_error.h"
#include "kit/records/session_archive.h"
#include "kit/text/unicode_text.h"
#include "text/peer_text.h"

#include <cctype>

namespace kit {

namespace {

constexpr std::size_t maximumDevicePathBytes = 4096;

std::optional<char> hexByte(std::string_view high, std::string_view low)
{
    auto digit = [](std::string_view c) -> int {
        if (c.size() != 1 || !std::isxdigit(static_cast<unsigned char>(c[0])))
            return -1;
        char d = c[0];
        return d <= '9' ? d - '0' : (d | 0x20) - 'a' + 10;
    };
    int h = digit(high);
    int l = digit(low);
    if (h < 0 || l < 0)
        return std::nullopt;
    return static_cast<char>(h << 4 | l);
}

// No empty, "." or ".." component after the leading "/": the path a file URL keeps as it is.
bool isStandardisedPath(std::string_view path)
{
    for (std::size_t start = 1; start <= path.size();) {
        auto end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        auto component = path.substr(start, end - start);
        if (component.empty() || component == "." || component == "..")
            return false;
        start = end + 1;
    }
    return true;
}

} // namespace

std::string WindowsSessionImport::decodeName(std::string_view raw, WindowsSessionEncoding encoding)
{
    const auto characters = text::graphemes(raw);
    std::string bytes;
    for (std::size_t i = 0; i < characters.size(); ++i) {
        if (characters[i] == "%") {
            auto byte =
                i + 2 < characters.size() ? hexByte(characters[i + 1], characters[i + 2]) : std::nullopt;
            if (!byte)
                throw ProfileError("A Registry session name has invalid percent escaping.");
            bytes.push_back(*byte);
            i += 2;
            continue;
        }
        auto encoded = encodeCodePage(characters[i], encoding);
        if (!encoded)
            throw ProfileError("A session name cannot be represented in the selected Windows encoding.");
        bytes += *encoded;
    }
    auto name = decodeCodePage(bytes, encoding);
    if (!name || name->empty() || common::containsUnsafeDisplayScalar(*name))
        throw ProfileError("A saved-session name cannot be decoded with the selected Windows encoding, or "
                           "contains invalid characters. Choose the export\u2019s Windows legacy encoding "
                           "before importing.");
    const std::string defaultName(SessionArchive::defaultSettingsName);
    return text::lowercased(*name) == text::lowercased(defaultName) ? defaultName : *name;
}

void WindowsSessionImport::validateSerialDevice(std::string_view path)
{
    bool valid = !path.empty() && path.size() <= maximumDevicePathBytes && path.starts_with("/dev/") &&
                 path != "/dev/" && !text::containsWhiteSpace(path) &&
                 !common::containsUnsafeDisplayScalar(path) && isStandardisedPath(path);
    if (!valid)
        throw ProfileError("Choose a normalized absolute /dev/ device path without spaces or control "
                           "characters. Blank mappings skip that session.");
}

} // namespace kit
