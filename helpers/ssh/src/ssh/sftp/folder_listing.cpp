/*
 * The OPENDIR, READDIR and CLOSE sequence of a listing (see folder_listing.h).
 */
#include "ssh/sftp/folder_listing.h"

#include <memory>

namespace ssh::sftp {
namespace {

class Listing : public std::enable_shared_from_this<Listing> {
public:
    Listing(SftpClient &client, ListingProgress progress, ListingDone done, size_t max_entries,
            ListingCancelled cancelled)
        : client_(client), progress_(std::move(progress)), done_(std::move(done)), max_(max_entries),
          cancelled_(std::move(cancelled))
    {
    }

    bool open(std::string_view path)
    {
        auto self = shared_from_this();
        return client_.opendir(path, [self](const Status &s, const Handle &h) {
            if (!s.ok())
                return self->finish(s);
            self->handle_ = h;
            self->next();
        });
    }

private:
    void next()
    {
        if (cancelled_ && cancelled_())
            return close({StatusCode::failure, "cancelled"});
        auto self = shared_from_this();
        if (!client_.readdir(
                handle_, [self](const Status &s, std::vector<NameEntry> &names) { self->onNames(s, names); }))
            close({StatusCode::connectionLost, client_.endLine()});
    }

    void onNames(const Status &s, std::vector<NameEntry> &names)
    {
        if (s.code == StatusCode::eof)
            return close({});
        if (!s.ok())
            return close(s);
        for (const NameEntry &n : names) {
            bytes_ += sizeof n + n.name.capacity() + n.longName.capacity();
            if (n.name != "." && n.name != "..")
                counted_++;
        }
        if (counted_ > max_)
            return close({StatusCode::failure, std::string(listingTooLong)});
        if (bytes_ > maxListingBytes)
            return close({StatusCode::failure, std::string(listingTooLarge)});
        for (auto &n : names)
            entries_.push_back(std::move(n));
        if (progress_)
            progress_(entries_.size());
        next();
    }

    // The handle is closed whatever happened; the listing's own status wins over the close's.
    void close(const Status &result)
    {
        auto self = shared_from_this();
        if (!client_.closeHandle(handle_,
                                 [self, result](const Status &s) { self->finish(result.ok() ? s : result); }))
            finish(result.ok() ? Status{StatusCode::connectionLost, client_.endLine()} : result);
    }

    void finish(const Status &s)
    {
        if (!s.ok())
            entries_.clear();
        ListingDone done = std::move(done_);
        if (done)
            done(s, entries_);
    }

    SftpClient &client_;
    ListingProgress progress_;
    ListingDone done_;
    size_t max_;
    ListingCancelled cancelled_;
    Handle handle_;
    std::vector<NameEntry> entries_;
    size_t counted_ = 0; // what entries_ holds but "." and "..", held against max_
    size_t bytes_ = 0; // what entries_ holds, by maxListingBytes's count
};

} // namespace

bool listFolder(SftpClient &client, std::string_view path, ListingProgress progress, ListingDone done,
                size_t max_entries, ListingCancelled cancelled)
{
    auto listing = std::make_shared<Listing>(client, std::move(progress), std::move(done), max_entries,
                                             std::move(cancelled));
    return listing->open(path);
}

} // namespace ssh::sftp
