/*
 * SessionImportPreview: a chosen sessions file or Windows export read and converted, under review
 * before anything is saved. Every preview has an id of its own, so each one gets a fresh review
 * sheet.
 */
#pragma once

#include "kit/records/session_archive.h"
#include "kit/base/uuid.h"
#include "kit/windows/windows_session_import.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct SessionImportPreview {
    kit::Uuid id = kit::Uuid::random();
    kit::SessionArchive archive;
    std::string sourceName; // the file's last path component
    // A Windows export's conversion report, or a sessions file's notices; the sessions skipped.
    std::vector<kit::WindowsImportNotice> notices;
    std::size_t skippedCount = 0;
    // "Windows legacy encoding: " and the chosen encoding's title, for a Windows export.
    std::optional<std::string> sourceDetails;
};

} // namespace app
