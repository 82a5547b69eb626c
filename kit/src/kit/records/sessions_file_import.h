/*
 * SessionsFileImport: a sessions file from elsewhere read for the import review. Each session
 * that its coding, SessionAdmission (session_admission.h) or the archive's own check
 * (SessionArchiveCheck) refuses is skipped alone with a notice naming it; every session that will
 * log is named with its log file, its existing-file policy changed as imported_session_log.h
 * says; the rest make the SessionArchive.
 */
#pragma once

#include "kit/records/session_archive.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

// The list of profiles of a sessions file as JSON, the file's size, document, format and version
// checked: what SessionArchive::decode and the import decode profiles from. Throws the archive's
// ProfileError. Defined in session_archive.cpp.
Json readSessionsFileList(std::string_view bytes);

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
