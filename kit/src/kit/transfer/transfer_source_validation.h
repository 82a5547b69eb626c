/*
 * TransferSourceValidation: before an upload starts, its local sources are walked on disk, depth
 * first and never through a link, so that the copy helper only gets readable regular files and
 * folders and a bounded tree. Uses the request's own checks (file_transfer_request.h) and the
 * descriptor pieces of posix_file.h. Downloads are not walked.
 */
#pragma once

#include "kit/transfer/file_transfer_request.h"

#include <cstddef>

namespace kit {

namespace TransferSourceValidation {

constexpr std::size_t entryLimit = 4096;
constexpr std::size_t depthLimit = 64;

// The request's validate(), then for an upload the walk with the limits above. Throws
// ProfileError, or std::system_error carrying the system's text when an item cannot be examined
// or a folder cannot be listed.
void validate(const FileTransferRequest &request);

// The walk: every item counts once, the roots included; an item deeper than `maximumDepth`
// levels below its root, or the item past `maximumEntries`, fails. Nothing on disk changes.
void validateSources(const FileTransferRequest &request, std::size_t maximumEntries,
                     std::size_t maximumDepth);

} // namespace TransferSourceValidation

} // namespace kit
