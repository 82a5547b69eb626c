/*
 * SessionsFileImport::decode (sessions_file_import.h): the file's list as SessionArchive reads it,
 * each entry decoded, admitted and checked on its own, its log reviewed, then the kept ones
 * checked together by the archive.
 */
#include "kit/records/sessions_file_import.h"

#include "kit/base/profile_error.h"
#include "kit/records/imported_session_log.h"
#include "kit/records/session_admission.h"
#include "kit/text/unicode_text.h"

namespace kit {

namespace {

// A decoder's sentence quotes the file; it is cut short like a name.
constexpr std::size_t shownDecodingScalars = 256;

// The name of an entry that could not be decoded, by the display rule where its texts allow,
// else by its place in the list.
std::string shownEntryName(const Json &entry, std::size_t index)
{
    auto text = [&](const char *key) {
        auto member = entry.find(key);
        return member != entry.end() && member->is_string() ? member->get<std::string>() : std::string();
    };
    std::string name = text("name");
    if (text::trimBlanks(name).empty())
        name = text("host");
    return name.empty() ? "Session " + std::to_string(index + 1) : SessionAdmission::shownText(name);
}

} // namespace

SessionsFileImport SessionsFileImport::decode(std::string_view bytes)
{
    const Json list = readSessionsFileList(bytes);
    std::vector<ConnectionProfile> kept;
    std::vector<Notice> notices;
    std::optional<std::string> firstRefusal;
    std::size_t skipped = 0;
    SessionAdmission admission;
    SessionArchiveCheck check(SessionArchiveCheck::repeatedImportName);
    for (std::size_t index = 0; index < list.size(); ++index) {
        std::string shown = shownEntryName(list[index], index);
        auto skip = [&](const std::string &refusal) {
            ++skipped;
            firstRefusal = firstRefusal.value_or(refusal);
            notices.push_back({shown, "Session skipped: " + refusal});
        };
        try {
            auto profile =
                ConnectionProfile::fromJson(list[index], json_detail::elementPath("profiles", index));
            shown = SessionAdmission::shownName(profile);
            if (auto refusal = admission.refusal(profile))
                throw ProfileError(*refusal);
            check.checked(profile);
            if (profile.logging)
                for (auto &message : reviewImportedLog(*profile.logging, false))
                    notices.push_back({shown, std::move(message)});
            kept.push_back(std::move(profile));
        } catch (const ProfileError &error) {
            skip(error.message());
        } catch (const DecodingError &error) {
            skip(SessionAdmission::shownText(error.what(), shownDecodingScalars));
        } catch (const Json::exception &) {
            skip("Its settings cannot be read."); // never the JSON library's own words
        }
    }
    if (kept.empty() && firstRefusal)
        throw ProfileError(*firstRefusal);
    return {SessionArchive(kept), std::move(notices), skipped};
}

} // namespace kit
