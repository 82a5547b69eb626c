/*
 * The Windows import of proxy exclusions ("windows-proxy-exclusions"): a session whose exclusion
 * list is spaced around its entries, beside a sibling whose "?" pattern is refused, reviewed
 * beside a seeded session, captured light and dark, cancelled, imported with Keep Existing,
 * reloaded, sent through the sessions file, undone and redone; then the refused sibling alone is
 * refused whole. The refused pattern is never echoed; nothing connects or starts.
 */
#pragma once

#include "app/tasks/task.h"

#include "kit/records/connection_profile.h"

#include <string>

namespace app {

class AppModel;

namespace verification {

// The two-section export, and its header with the second section alone; no final line feed.
std::string proxyExclusionExport();
std::string unsupportedExclusionExport();

// Whether the session's proxy keeps the supported list normalised: its three entries in export
// order, joined by "," with no spaces.
bool keepsNormalisedExclusions(const kit::ConnectionProfile &session);

// The whole flow up to its PASS line; throws the failed step's sentence as a ProfileError, or the
// error of a write, the folder or a model operation.
Task<> importProxyExclusions(AppModel &model, std::string directory);

} // namespace verification
} // namespace app
