/*
 * PendingCloses: the CLOSEs of a copy's files, answered while the next file moves rather than
 * waited for one by one. A refusal still ends the copy, with the sentence of the file it closed
 * ("Downloading P failed: ..." or "Uploading P failed: ...").
 */
#pragma once

#include "vosk/remote_files.h"

#include <deque>
#include <string>
#include <utility>

namespace vosk {

class PendingCloses {
public:
    // `verb`: "Downloading" or "Uploading".
    PendingCloses(RemoteFiles &remote, std::string verb) : remote_(remote), verb_(std::move(verb)) {}

    // Sends the CLOSE of the handle opened at path; the result, for a caller that must wait.
    RemoteFiles::LaterPtr add(const std::string &path, const Handle &handle);
    // Throws FatalError for the first refused CLOSE among those answered; with `all`, waits for
    // every one first.
    void judge(bool all);

private:
    RemoteFiles &remote_;
    std::string verb_;
    std::deque<std::pair<std::string, RemoteFiles::LaterPtr>> sent_;
};

} // namespace vosk
