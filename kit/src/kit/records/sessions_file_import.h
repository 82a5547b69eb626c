/*
 * SessionsFileImport: a sessions file from elsewhere read for the import review. Each session
 * that SessionAdmission refuses (session_admission.h) is skipped alone with a notice; every
 * session that will log is named with its log file, its existing-file policy changed as
 * imported_session_log.h says; the rest must then make a SessionArchive as the file's own
 * sessions would.
 */
#pragma once

#include "kit/records/session_archive.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

// The profiles of a sessions file as the file holds them, before the archive's checks: what
// SessionArchive::decode checks next. Throws its ProfileError. Defined in session_archive.cpp.
std::vector<ConnectionProfile> readSessionsFileProfiles(std::string_view bytes);

struct SessionsFileImport {
    struct Notice {
        std::string session; // the session's name, as a sentence shows it
        std::string message; // one or more complete sentences
    };

    SessionArchive archive;
    std::vector<Notice> notices; // in file order
    std::size_t skippedCount = 0;

    // Throws SessionArchive's ProfileError, and the first refusal's sentence when every session
    // of the file is refused.
    static SessionsFileImport decode(std::string_view bytes);
};

} // namespace kit
