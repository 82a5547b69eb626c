/*
 * SessionsFileImport: a sessions file from elsewhere read for the import review. Each session
 * that SessionAdmission refuses (session_admission.h) is skipped alone with a notice; every
 * session that will log is named with its log file, its existing-file policy changed as
 * imported_session_log.h says; the rest must then make a SessionArchive as the file's own
 * sessions would.
 */
#pragma once

#include "kit/records/import_notice.h"
#include "kit/records/session_archive.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace kit {

struct SessionsFileImport {
    SessionArchive archive;
    std::vector<WindowsImportNotice> notices; // in file order
    std::size_t skippedCount = 0;

    // Throws SessionArchive's ProfileError, and the first refusal's sentence when every session
    // of the file is refused.
    static SessionsFileImport decode(std::string_view bytes);
};

} // namespace kit
