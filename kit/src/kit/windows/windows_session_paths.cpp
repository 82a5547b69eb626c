/*
 * Which Windows sessions need a key or log path of this computer (WindowsSessionImport::
 * pathRequests), and the rule a chosen path must pass. Reads sections through the import's
 * registry reader and name decoder (windows_session_import.h); opens no file.
 */
#include "kit/windows/windows_session_import.h"

#include "kit/base/profile_error.h"
#include "kit/base/shared_enums.h"
#include "kit/text/text_checks.h"
#include "kit/text/unicode_text.h"
#include "text/peer_text.h"
#include "kit/windows/windows_settings_reader.h"

namespace kit {

namespace {

constexpr std::size_t maximumShownPathBytes = 4095;

// What `read` gives, or nothing when the value is of another type.
template <typename Read>
auto readable(Read read) -> decltype(read())
{
    try {
        return read();
    } catch (const ProfileError &) {
        return std::nullopt;
    }
}

// The section's protocol when it is a string naming a connection kind in any case.
std::optional<ConnectionKind> kindOf(WindowsSettingsReader &reader)
{
    auto protocol = readable([&] { return reader.string("Protocol"); });
    if (!protocol && reader.contains("Protocol"))
        return std::nullopt;
    auto wanted = text::lowercased(protocol.value_or("ssh"));
    for (auto kind : allCases<ConnectionKind>())
        if (text::lowercased(rawValue(kind)) == wanted)
            return kind;
    return std::nullopt;
}

std::string shownPath(const std::string &path)
{
    bool plain = path.size() <= maximumShownPathBytes && !common::containsUnsafeDisplayScalar(path);
    return plain ? path : std::string(WindowsSessionPathRequest::invalidPath);
}

std::optional<std::string> keyNeedingRepair(WindowsSettingsReader &reader)
{
    auto key = readable([&] { return reader.string("PublicKeyFile"); });
    if (!key || key->empty() || text::isLocalAbsolutePath(*key))
        return std::nullopt;
    return shownPath(*key);
}

std::optional<std::string> logNeedingRepair(WindowsSettingsReader &reader)
{
    auto type = readable([&] { return reader.integer("LogType"); });
    if (type != 1 && type != 2)
        return std::nullopt;
    if (!reader.contains("LogFileName"))
        return shownPath("");
    auto path = readable([&] { return reader.string("LogFileName"); });
    if (!path || text::isLocalAbsolutePath(*path))
        return std::nullopt;
    return shownPath(*path);
}

} // namespace

std::vector<WindowsSessionPathRequest>
WindowsSessionImport::pathRequests(std::string_view bytes, WindowsSessionEncoding nameEncoding,
                                   const std::map<std::string, std::string> &serialDevices)
{
    return pathRequests(readRegistry(bytes, nameEncoding), nameEncoding, serialDevices);
}

std::vector<WindowsSessionPathRequest>
WindowsSessionImport::pathRequests(const WindowsRegistry &registry, WindowsSessionEncoding nameEncoding,
                                   const std::map<std::string, std::string> &serialDevices)
{
    std::vector<WindowsSessionPathRequest> requests;
    for (const auto &section : registry.sections()) {
        auto key = windows_sections::sessionKey(section.path);
        if (!key)
            continue;
        WindowsSettingsReader reader(section.entries);
        auto kind = kindOf(reader);
        if (!kind)
            continue;
        WindowsSessionPathRequest request{decodeName(*key, nameEncoding), {}, {}};
        if (kind == ConnectionKind::serial) {
            auto binding = serialDevices.find(request.sessionName);
            if (binding == serialDevices.end() || binding->second.empty())
                continue;
        }
        if (kind == ConnectionKind::ssh)
            request.privateKey = keyNeedingRepair(reader);
        request.logFile = logNeedingRepair(reader);
        if (request.privateKey || request.logFile)
            requests.push_back(std::move(request));
    }
    return requests;
}

void WindowsSessionImport::validateRepairPath(std::string_view path)
{
    bool valid = text::isLocalAbsolutePath(path) && path != "/" && !path.ends_with('/') &&
                 path.size() <= maximumShownPathBytes && !common::containsUnsafeDisplayScalar(path);
    if (!valid)
        throw ProfileError("Enter an absolute Linux file path under 4096 bytes, without control characters.");
}

} // namespace kit
