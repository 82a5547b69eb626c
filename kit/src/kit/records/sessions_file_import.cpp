/*
 * SessionsFileImport::decode (sessions_file_import.h): the file's profiles as SessionArchive
 * reads them, admitted one by one, their logs reviewed, then checked together by the archive.
 */
#include "kit/records/sessions_file_import.h"

#include "kit/base/profile_error.h"
#include "kit/records/imported_session_log.h"
#include "kit/records/session_admission.h"

namespace kit {

SessionsFileImport SessionsFileImport::decode(std::string_view bytes)
{
    std::vector<ConnectionProfile> kept;
    std::vector<Notice> notices;
    std::optional<std::string> firstRefusal;
    std::size_t skipped = 0;
    SessionAdmission admission;
    for (auto &profile : readSessionsFileProfiles(bytes)) {
        const std::string shown = SessionAdmission::shownName(profile);
        if (auto refusal = admission.refusal(profile)) {
            ++skipped;
            firstRefusal = firstRefusal.value_or(*refusal);
            notices.push_back({shown, "Session skipped: " + *refusal});
            continue;
        }
        if (profile.logging)
            for (auto &message : reviewImportedLog(*profile.logging, false))
                notices.push_back({shown, std::move(message)});
        kept.push_back(std::move(profile));
    }
    if (kept.empty() && firstRefusal)
        throw ProfileError(*firstRefusal);
    return {SessionArchive(kept), std::move(notices), skipped};
}

} // namespace kit
