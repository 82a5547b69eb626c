/*
 * The import driver of windows_session_import.h: the registry read with its recovery rule, the
 * serial requests, and decode's walk over the sections in file order with its checks of the
 * bindings and path repairs and the fixed order of notices. Each session is converted by
 * windows_session_conversion.h on its own reader; a failed conversion, or one the archive's
 * check refuses (a name another session decodes to too), skips only that session.
 */
#include "kit/windows/windows_session_import.h"

#include "kit/base/profile_error.h"
#include "kit/records/session_admission.h"
#include "kit/text/unicode_text.h"
#include "text/peer_text.h"
#include "kit/windows/windows_session_conversion.h"
#include "kit/windows/windows_session_mapping.h"
#include "kit/windows/windows_settings_reader.h"

namespace kit {

namespace {

constexpr std::size_t maximumSessionNameBytes = 1024;
static_assert(maximumStoredNameBytes >= WindowsRegistry::maximumNameBytes,
              "a saved session's name may be as long as any name the registry reader reads");
constexpr std::size_t maximumSourceDeviceBytes = 1024;

const std::set<std::string> ignoredSections{
    "hkey_current_user\\software\\brackenholt\\morva",
    "hkey_current_user\\software\\brackenholt\\morva\\sessions",
};

// The main notices, the leading ones and the counts gathered over one walk of the sections.
struct ImportWalk {
    std::vector<ConnectionProfile> profiles;
    std::vector<WindowsImportNotice> leading;
    std::vector<WindowsImportNotice> main;
    std::set<std::string> serialNames;
    SessionAdmission admission; // a second Default Settings session repeats its fixed id
    SessionArchiveCheck check{SessionArchiveCheck::repeatedImportName}; // two keys may decode to one name
    std::size_t skipped = 0;
    std::size_t hostKeyEntries = 0;
    std::size_t hostCASections = 0;
    std::size_t otherSections = 0;
};

void checkPathRepairs(const WindowsRegistry &registry, WindowsSessionEncoding encoding,
                      const std::map<std::string, std::string> &serialDevices,
                      const std::map<std::string, WindowsSessionPathRepair> &pathRepairs)
{
    if (pathRepairs.empty())
        return;
    std::multimap<std::string, WindowsSessionPathRequest> requests;
    for (auto &request : WindowsSessionImport::pathRequests(registry, encoding, serialDevices))
        requests.emplace(request.sessionName, std::move(request));
    for (const auto &[name, repair] : pathRepairs) {
        bool matches = requests.count(name) == 1 && (repair.privateKey || repair.logFile);
        if (matches) {
            const auto &request = requests.find(name)->second;
            matches = (!repair.privateKey || request.privateKey) && (!repair.logFile || request.logFile);
        }
        if (!matches)
            throw ProfileError(
                "A path repair no longer matches an imported Windows session. Review the paths again.");
        for (const auto &path : {repair.privateKey, repair.logFile})
            if (path)
                WindowsSessionImport::validateRepairPath(*path);
    }
}

std::set<std::string> sessionNamesOf(const WindowsRegistry &registry, WindowsSessionEncoding encoding)
{
    std::set<std::string> names;
    for (const auto &section : registry.sections())
        if (auto key = windows_sections::sessionKey(section.path))
            names.insert(text::lowercased(WindowsSessionImport::decodeName(*key, encoding)));
    return names;
}

template <typename Map>
std::optional<typename Map::mapped_type> valueFor(const Map &map, const std::string &key)
{
    auto it = map.find(key);
    return it != map.end() ? std::optional(it->second) : std::nullopt;
}

void convertSession(ImportWalk &walk, const WindowsRegistry::Section &section, const std::string &name,
                    const std::set<std::string> &sessionNames,
                    const std::map<std::string, std::string> &serialDevices,
                    const std::map<std::string, WindowsSessionPathRepair> &pathRepairs)
{
    if (windows_sections::isSerial(section))
        walk.serialNames.insert(name);
    WindowsSettingsReader reader(section.entries);
    auto skip = [&](const std::string &sentence) {
        ++walk.skipped;
        walk.main.push_back({Uuid::random(), name, "Session skipped: " + sentence});
    };
    try {
        auto profile = windows_conversion::convert(name, reader, valueFor(serialDevices, name), sessionNames,
                                                   valueFor(pathRepairs, name));
        if (auto refusal = walk.admission.refusal(profile))
            return skip(*refusal);
        walk.check.checked(profile);
        walk.profiles.push_back(std::move(profile));
    } catch (const ProfileError &e) {
        return skip(e.message());
    }
    for (auto &message : reader.leadingNotices)
        walk.leading.push_back({Uuid::random(), name, std::move(message)});
    if (auto unused = reader.unusedNames(); !unused.empty()) {
        std::string list;
        for (const auto &n : unused)
            list += (list.empty() ? "" : ", ") + n;
        walk.main.push_back({Uuid::random(), name,
                             "Not imported: " + list + ". Kestrune defaults apply to unsupported settings."});
    }
    for (auto &message : reader.sessionNotices)
        walk.main.push_back({Uuid::random(), name, std::move(message)});
}

void appendGroupNotices(ImportWalk &walk)
{
    if (walk.hostKeyEntries > 0)
        walk.main.push_back(
            {Uuid::random(), "Host-key trust",
             std::to_string(walk.hostKeyEntries) +
                 " exported host-key entries are not imported here. Use File \u2192 Import Host "
                 "Keys\u2026 for a separate fingerprint review and explicit trust approval. "
                 "Existing trust is unchanged; connections still require host-key verification."});
    if (walk.hostCASections > 0)
        walk.main.push_back({Uuid::random(), "Host CA trust",
                             "Use File \u2192 Import Host CAs\u2026 to review and approve a host authority "
                             "separately."});
    if (walk.otherSections > 0)
        walk.main.push_back(
            {Uuid::random(), "Other Registry sections",
             std::to_string(walk.otherSections) + " unrelated or unsupported sections are not imported."});
}

[[noreturn]] void throwNothingFound(const std::vector<WindowsImportNotice> &notices)
{
    std::string summary = "No supported saved sessions were found. ";
    for (std::size_t i = 0; i < notices.size() && i < 3; ++i)
        summary += (i ? " " : "") + notices[i].session + ": " + notices[i].message;
    throw ProfileError(summary);
}

} // namespace

namespace windows_sections {

std::optional<std::string_view> sessionKey(std::string_view path)
{
    // The prefix is ASCII; its length in characters is taken from the path as written.
    auto head = text::graphemePrefix(path, sessionPrefix.size());
    if (text::lowercased(head) != sessionPrefix)
        return std::nullopt;
    auto rest = path.substr(head.size());
    if (rest.find('\\') != std::string_view::npos)
        return std::nullopt;
    return rest;
}

bool isSerial(const WindowsRegistry::Section &section)
{
    auto it = section.entries.find("protocol");
    if (it == section.entries.end())
        return false;
    const auto *protocol = std::get_if<std::string>(&it->second.value);
    return protocol && text::lowercased(*protocol) == "serial";
}

} // namespace windows_sections

const std::set<std::string> &WindowsSessionImport::sessionScopedDWORDs()
{
    static const std::set<std::string> names = [] {
        std::set<std::string> set{
            "termwidth",   "termheight",      "locksize",    "windowborder", "scrollbarfullscreen",
            "sunkenedge",  "scrollbaronleft", "alwaysontop", "hidemouseptr", "fullscreenonaltenter",
            "warnonclose", "closeonexit",     "logtype",     "logfileclash", "logflush",
            "logheader"};
        for (const auto &[name, flag] : WindowsSessionMapping::flags)
            set.insert(text::lowercased(name));
        for (const auto &entry : WindowsSessionMapping::values)
            set.insert(text::lowercased(entry.windowsName));
        return set;
    }();
    return names;
}

WindowsRegistry WindowsSessionImport::readRegistry(std::string_view bytes, WindowsSessionEncoding encoding)
{
    return WindowsRegistry(bytes, encoding, [](std::string_view path, std::string_view name) {
        return sessionScopedDWORDs().contains(text::lowercased(name)) && windows_sections::sessionKey(path);
    });
}

std::vector<WindowsSerialDeviceRequest>
WindowsSessionImport::serialDeviceRequests(std::string_view bytes, WindowsSessionEncoding nameEncoding)
{
    std::vector<WindowsSerialDeviceRequest> requests;
    const auto registry = readRegistry(bytes, nameEncoding);
    for (const auto &section : registry.sections()) {
        auto key = windows_sections::sessionKey(section.path);
        if (!key || !windows_sections::isSerial(section))
            continue;
        auto name = decodeName(*key, nameEncoding);
        if (name.size() > maximumSessionNameBytes || requests.size() == maximumSerialSessions)
            throw ProfileError(
                "Bind at most 32 serial sessions per import, with session names of at most 1024 "
                "UTF-8 bytes. Split this export into smaller files.");
        std::string device(WindowsSerialDeviceRequest::unspecifiedDevice);
        if (auto it = section.entries.find("serialline"); it != section.entries.end())
            if (const auto *line = std::get_if<std::string>(&it->second.value);
                line && line->size() <= maximumSourceDeviceBytes &&
                !common::containsUnsafeDisplayScalar(*line))
                device = *line;
        requests.push_back({std::move(name), std::move(device)});
    }
    return requests;
}

WindowsSessionImport
WindowsSessionImport::decode(std::string_view bytes, WindowsSessionEncoding nameEncoding,
                             const std::map<std::string, std::string> &serialDevices,
                             const std::map<std::string, WindowsSessionPathRepair> &pathRepairs)
{
    if (serialDevices.size() > maximumSerialSessions)
        throw ProfileError("Bind at most 32 serial sessions per import.");
    const auto registry = readRegistry(bytes, nameEncoding);
    checkPathRepairs(registry, nameEncoding, serialDevices, pathRepairs);
    const auto sessionNames = sessionNamesOf(registry, nameEncoding);

    ImportWalk walk;
    for (const auto &section : registry.sections()) {
        const auto path = text::lowercased(section.path);
        if (auto key = windows_sections::sessionKey(section.path))
            convertSession(walk, section, decodeName(*key, nameEncoding), sessionNames, serialDevices,
                           pathRepairs);
        else if (path == windows_sections::hostKeySection)
            walk.hostKeyEntries += section.entries.size();
        else if (path.starts_with(windows_sections::hostCAPrefix))
            ++walk.hostCASections;
        else if (!ignoredSections.contains(path))
            ++walk.otherSections;
    }
    for (const auto &[name, device] : serialDevices)
        if (!walk.serialNames.contains(name))
            throw ProfileError(
                "A serial device mapping refers to an unknown or nonserial session. Reopen the "
                "device-binding panel.");
    appendGroupNotices(walk);
    if (walk.profiles.empty())
        throwNothingFound(walk.main);

    auto notices = std::move(walk.leading);
    notices.insert(notices.end(), std::make_move_iterator(walk.main.begin()),
                   std::make_move_iterator(walk.main.end()));
    return WindowsSessionImport(SessionArchive(walk.profiles), std::move(notices), walk.skipped);
}

} // namespace kit
