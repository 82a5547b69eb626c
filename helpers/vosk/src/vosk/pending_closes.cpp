/*
 * The copy's outstanding CLOSEs (pending_closes.h).
 */
#include "vosk/pending_closes.h"

#include "helper/helper_exit.h"

namespace vosk {

RemoteFiles::LaterPtr PendingCloses::add(const std::string &path, const Handle &handle)
{
    sent_.emplace_back(path, remote_.closeLater(handle));
    return sent_.back().second;
}

void PendingCloses::judge(bool all)
{
    while (!sent_.empty() && (all || sent_.front().second->answered)) {
        auto [path, closed] = std::move(sent_.front());
        sent_.pop_front();
        if (!remote_.wait(closed).status.ok())
            throw helper::FatalError(verb_ + " " + path + " failed: " + closed->status.message);
    }
}

} // namespace vosk
