/*
 * The preview result of the Windows text padding import checks (windowsTextPaddingImportChecks
 * in suite_entries.h), apart so that a hand-made preview can test it.
 */
#pragma once

#include "app/import/session_import_preview.h"

namespace app::verification {

// Storage unchanged by the preview, exactly the two serial sessions offered and the malformed one
// skipped, each session's padding notice stating its points ("Padded" also the point mapping),
// the skipped one's naming WindowBorder, and the malformed value in no notice.
bool windowBorderPreviewHolds(const SessionImportPreview &preview, bool storageUnchanged);

} // namespace app::verification
