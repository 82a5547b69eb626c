/*
 * Downloads into the local path the application gives: one file written exactly there; with -r
 * a folder made there with the remote folder's contents; several sources into the existing
 * folder, each under its own name, in the order given. Everything remote is examined (LSTAT) and
 * listed before anything is opened or written: a source or entry that is neither a regular file
 * nor a folder, a tree deeper than 64 levels, more than 4096 entries in the whole download, a
 * name that could leave the folder it was listed in, or two items bound for one local name ends
 * the download first. Local names are only ever created (files 0600, folders 0700), never
 * followed or replaced; a file whose copy fails is removed again, unless a kept partial is to be
 * resumed. Each file is read to the end the server reports, which may lie before or after the
 * size it announced: a file may change while it is copied. With -p files keep their
 * modification times.
 */
#pragma once

#include "vosk/copy_request.h"
#include "vosk/remote_files.h"

namespace vosk {

inline constexpr std::size_t kMaxDownloadEntries = 4096;
inline constexpr int kMaxFolderLevels = 64;

class PartialTransfer;

// Throws FatalError at the first refusal or failure. With `partial` (one file only) the copy
// keeps or resumes its partial state.
void download(RemoteFiles &remote, const CopyRequest &request, const CopyOptions &options,
              PartialTransfer *partial = nullptr);

} // namespace vosk
