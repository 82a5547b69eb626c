/*
 * The names and bytes of the two literal-name suites (wildcard_downloads.h, wildcard_uploads.h).
 * Every name is taken literally and appended as it stands; each holds wildcards, backslashes,
 * shell characters and "κ" (U+03BA), some a combining acute accent (U+0301) right after an
 * asterisk. Read as a pattern in which the backslash is an ordinary character, each source
 * selects its decoy beside it and not itself, so a copy that expanded a name brings the decoy.
 */
#pragma once

#include <tidewell/agent_folder.h>

#include <cstddef>
#include <string_view>

namespace app::verification::wildcard {

// The roots: in the fixture folder, served at the same path, and in the data folder.
inline constexpr std::string_view remoteRoot = "remote*?[]\\ \u03ba";
inline constexpr std::string_view localRoot = "local*?[]\\ \u03ba";

// Shared by both trees: the second file, the nested folder with the leaf (one string holding a
// "/"), and the empty hidden file.
inline constexpr std::string_view secondFile = "two[?]*\\? ;$'\u03ba";
inline constexpr std::string_view leafPath = "nested*?[]\\/leaf*\u0301?[ab]\\ ;$'\u03ba";
inline constexpr std::string_view hiddenFile = ".hidden*?[ab]";
inline constexpr std::string_view secondBytes = "SECOND_LITERAL*?[]\\\u03ba\n";
inline constexpr std::size_t patternSize = 131073;

// The remote tree of the downloads.
namespace download {
inline constexpr std::string_view firstFile = "one*?[ab] ;$'\u03ba\\";
inline constexpr std::string_view decoyFile = "oneXXa ;$'\u03ba\\";
inline constexpr std::string_view folder = "folder*?[ab]\\ ;$'\u03ba\\";
inline constexpr std::string_view decoyFolder = "folderXXa\\ ;$'\u03ba\\";
inline constexpr std::string_view decoyInFolder = "decoy";
inline constexpr std::string_view decoyBytes = "DECOY_MUST_NOT_DOWNLOAD";
// After "saved-" and the case's word.
inline constexpr std::string_view targetSuffix = "*?[xy]\\ \u03ba";
} // namespace download

// The local tree of the uploads, and their remote decoy.
namespace upload {
inline constexpr std::string_view firstFile = "one*\u0301?[ab]\\ ;$'\u03ba";
inline constexpr std::string_view decoyFile = "oneX\u0301Ya\\ ;$'\u03ba";
inline constexpr std::string_view folder = "folder*\u0301?[ab]\\ ;$'\u03ba";
// Never made; its decoy lies beside it.
inline constexpr std::string_view missingSource = "missing*?[ab]";
inline constexpr std::string_view missingDecoy = "missingXXa";
inline constexpr std::string_view remoteDecoy = "saved-fileXXa\\ \u03ba";
inline constexpr std::string_view decoyBytes = "DECOY_MUST_STAY";
inline constexpr std::string_view targetSuffix = "*?[ab]\\ \u03ba";
// The layout-only mode's paths, where nothing is made.
inline constexpr std::string_view layoutSource = TIDEWELL_TEMPORARY_ROOT "/disposable-source*?[]\\ \u03ba";
inline constexpr std::string_view layoutDestination =
    TIDEWELL_TEMPORARY_ROOT "/disposable-destination*?[]\\ \u03ba";
} // namespace upload

} // namespace app::verification::wildcard
