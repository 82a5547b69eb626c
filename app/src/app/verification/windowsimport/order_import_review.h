/*
 * The mixed import review that each algorithm-order scenario runs in its full mode, as one
 * routine over a family table: a saved "Order" beside the export, the preview's counts, its
 * sanitized notices and two captures, Cancel, the import with Replace Existing, the stored
 * Default Settings' order kept dormant for the helper, the completed order of a named session,
 * the archive, Undo, Redo with the source untouched, the replaced identity and an export whose
 * only session is invalid refused. Nothing may connect or start.
 */
#pragma once

#include "app/tasks/bounded_wait.h"

#include "kit/records/connection_options.h"
#include "kit/records/connection_profile.h"
#include "kit/records/transport_overrides.h"
#include "kit/windows/windows_session_import.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace app {

class AppModel;

namespace verification {

using AlgorithmOrder = std::vector<std::string>;

// The sentence each step throws when its check fails.
struct OrderReviewSentences {
    std::string_view review; // counts, notices or state after the preview
    std::string_view cancel; // the store after Cancel, or no undo registry
    std::string_view completion; // the stored defaults, the completed session or the archive
    std::string_view undo;
    std::string_view redo; // the lists after Redo, or the source rewritten
    std::string_view replacement; // the replaced session's identity (and order, where asked)
    std::string_view invalidOnly;
};

// One family's review.
struct OrderImportReview {
    std::string_view exportName; // in the data folder
    std::string_view captureStem; // "<stem>-<appearance>.png"
    std::size_t converted; // profiles the preview must hold
    std::size_t skipped;
    std::string_view leakMarker; // no notice may hold it
    // Each must be met by some notice of the preview.
    std::span<bool (*const)(const kit::WindowsImportNotice &)> noticeTests;
    OrderReviewSentences sentences;
    std::optional<AlgorithmOrder> kit::ConnectionOptions::*order;
    std::optional<AlgorithmOrder> kit::TransportOverrides::*override;
    std::string_view replacedName; // the saved session the import replaces
    // Printed once every step held; none where the scenario prints its own line later.
    std::optional<std::string_view> passLine;
};

// A session of the imported list and the order it must carry.
struct NamedOrder {
    std::string_view name;
    AlgorithmOrder order;
};

// What one run of the review reads besides its family's table.
struct OrderReviewRun {
    std::filesystem::path file; // the export, as written
    std::string written; // its bytes
    std::string invalidOnly; // the export it is rewritten with at the end
    AlgorithmOrder storedDefaults; // the order of the imported (raw) Default Settings
    std::optional<NamedOrder> completed; // checked with the defaults
    std::optional<AlgorithmOrder> replacedOrder; // checked with the replaced identity
};

// The review from the seeded "Order" to the invalid-only export; answers the imported list.
// Leaves the configuration window shown, the review closed, the undo registry holding the
// import and the dark appearance. Throws a ProfileError with one of the family's sentences, or
// the error of the store, the preview, the import, the archive or the source read.
Task<std::vector<kit::ConnectionProfile>> reviewOrderImport(AppModel &model, const OrderImportReview &review,
                                                            OrderReviewRun run, std::string directory,
                                                            WaitSleep sleep = {});

} // namespace verification
} // namespace app
