/*
 * Uploads: one file to a file path (into the folder when the path is an existing folder);
 * several sources into an existing remote folder (anything else there fails, unchanged); with -r
 * a folder goes into an existing remote folder by name, or becomes the new folder at the path.
 * Folders merge and files are overwritten. Local trees are walked without following links, and
 * a link or special file is refused without being opened. With -p files keep their times.
 */
#pragma once

#include "vosk/copy_request.h"
#include "vosk/remote_files.h"

namespace vosk {

// Throws FatalError at the first refusal or failure.
void upload(RemoteFiles &remote, const CopyRequest &request, const CopyOptions &options);

} // namespace vosk
