/*
 * Pipelined downloads and uploads (see file_transfer.h). Each transfer is shared by the
 * callbacks of its outstanding requests and refills the window as replies come back.
 */
#include "ssh/sftp/file_transfer.h"

#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <tuple>

namespace ssh::sftp {
namespace {

class Transfer : public std::enable_shared_from_this<Transfer> {
public:
    Transfer(SftpClient &client, const Handle &handle, int fd, uint64_t offset, Progress progress,
             TransferDone done, uint32_t chunk, const TransferOptions &options)
        : client_(client), handle_(handle), fd_(fd), next_(offset), progress_(std::move(progress)),
          done_(std::move(done)), chunk_(chunk), window_(std::max<size_t>(1, options.bytesInFlight / chunk)),
          options_(options), settled_(offset)
    {
    }
    virtual ~Transfer() = default;
    // Sends what the window allows and finishes once nothing is left to wait for.
    virtual void pump() = 0;
    bool started() const { return inFlight_ > 0 || finished_; }

protected:
    bool stopping() const { return !result_.ok(); }
    bool canSend()
    {
        if (!stopping() && options_.cancelled && options_.cancelled()) {
            result_.cancelled = true;
            result_.status = {StatusCode::failure, "cancelled"};
        }
        return !stopping() && inFlight_ < window_ && client_.room() > 0;
    }
    void fail(const Status &s)
    {
        if (!stopping())
            result_.status = s;
    }
    void failLocal(int err)
    {
        if (stopping())
            return;
        result_.localErrno = err;
        result_.status = {StatusCode::failure, std::strerror(err)};
    }
    // Whether the client took a request canSend() made room for. Had it not, its range would be
    // missing from the file: the transfer fails instead (a build that keeps assertions stops).
    bool requested(bool sent)
    {
        assert(sent && "canSend() saw room");
        if (!sent)
            fail({StatusCode::failure, "the SFTP client refused a request it had room for"});
        return sent;
    }
    // The range [at, at + n) has moved.
    void moved(uint64_t at, uint64_t n)
    {
        result_.bytes += n;
        if (progress_)
            progress_(result_.bytes);
        if (n > 0)
            settle(at, at + n);
    }
    void finish(uint64_t end)
    {
        if (finished_)
            return;
        finished_ = true;
        result_.end = end;
        TransferDone done = std::move(done_);
        if (done)
            done(result_);
    }

    SftpClient &client_;
    Handle handle_;
    int fd_;
    uint64_t next_; // the offset of the next new request
    size_t inFlight_ = 0;
    Progress progress_;
    TransferDone done_;
    uint32_t chunk_;
    size_t window_;
    TransferOptions options_;
    TransferResult result_;
    bool finished_ = false;

private:
    void settle(uint64_t from, uint64_t to)
    {
        if (from > settled_) {
            ahead_[from] = to;
            return;
        }
        uint64_t before = settled_;
        settled_ = std::max(settled_, to);
        for (auto next = ahead_.begin(); next != ahead_.end() && next->first <= settled_;
             next = ahead_.erase(next))
            settled_ = std::max(settled_, next->second);
        if (settled_ > before && options_.settled)
            options_.settled(settled_);
    }

    uint64_t settled_; // every byte below has moved
    std::map<uint64_t, uint64_t> ahead_; // moved ranges above settled_, by their start
};

class Download final : public Transfer {
public:
    using Transfer::Transfer;

    void pump() override
    {
        while (canSend() && inFlight_ < ramp_) {
            uint64_t at = next_;
            uint32_t length = chunk_;
            if (!gaps_.empty()) {
                std::tie(at, length) = gaps_.front();
                gaps_.pop_front();
            } else if (end_) {
                break;
            } else {
                next_ += chunk_;
            }
            auto self = std::static_pointer_cast<Download>(shared_from_this());
            const bool sent =
                client_.read(handle_, at, length, [self, at, length](const Status &s, ByteView data) {
                    self->onData(at, length, s, data);
                });
            if (!requested(sent))
                break;
            inFlight_++;
        }
        if (inFlight_ == 0 && (stopping() || (end_ && gaps_.empty())))
            finish(stopping() ? writtenEnd_ : *end_);
    }

private:
    void onData(uint64_t at, uint32_t asked, const Status &s, ByteView data)
    {
        inFlight_--;
        // An empty DATA would be asked for again without end: it counts as the end of the file.
        if (s.code == StatusCode::eof || (s.ok() && data.empty())) {
            reachedEnd(at);
        } else if (!s.ok()) {
            fail(s);
        } else if (stopping()) {
            // After a failure the replies still on their way are only waited for.
        } else if (end_ && at >= *end_) {
            changed();
        } else if (!writeAt(at, data)) {
            failLocal(errno);
        } else {
            writtenEnd_ = std::max(writtenEnd_, at + data.size());
            moved(at, data.size());
            ramp_ = std::min(window_, ramp_ + 1);
            if (data.size() < asked)
                gaps_.emplace_back(at + data.size(), static_cast<uint32_t>(asked - data.size()));
        }
        pump();
    }

    void reachedEnd(uint64_t at)
    {
        end_ = std::min(end_.value_or(at), at);
        std::erase_if(gaps_, [&](const auto &gap) { return gap.first >= *end_; });
        // Data already written past the end: the file shrank and grew again under us.
        if (writtenEnd_ > *end_)
            changed();
    }

    void changed() { fail({StatusCode::failure, "the remote file changed while it was read"}); }

    bool writeAt(uint64_t at, ByteView data)
    {
        while (!data.empty()) {
            ssize_t n = pwrite(fd_, data.data(), data.size(), static_cast<off_t>(at));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                if (n == 0)
                    errno = EIO;
                return false;
            }
            data = data.subspan(static_cast<size_t>(n));
            at += static_cast<uint64_t>(n);
        }
        return true;
    }

    // Requests allowed out now: a small file's end is known after a few, so the window opens by
    // one request per reply that brought data (doubling each round trip) rather than asking the
    // whole window's worth past the end.
    size_t ramp_ = 2;
    std::deque<std::pair<uint64_t, uint32_t>> gaps_; // what short reads left unread
    std::optional<uint64_t> end_; // the lowest offset answered with end of file
    uint64_t writtenEnd_ = 0;
};

class Upload final : public Transfer {
public:
    using Transfer::Transfer;

    void pump() override
    {
        while (canSend() && !localEnd_) {
            buffer_.resize(chunk_);
            ssize_t n;
            do
                n = pread(fd_, buffer_.data(), chunk_, static_cast<off_t>(next_));
            while (n < 0 && errno == EINTR);
            if (n < 0) {
                failLocal(errno);
                break;
            }
            if (n == 0) {
                localEnd_ = true;
                break;
            }
            auto self = std::static_pointer_cast<Upload>(shared_from_this());
            auto size = static_cast<uint64_t>(n);
            uint64_t at = next_;
            // chunk_ is the write size, so the room canSend() saw takes this one.
            const bool sent =
                client_.write(handle_, at, ByteView(buffer_.data(), size),
                              [self, at, size](const Status &s) { self->onWritten(at, size, s); });
            if (!requested(sent))
                break;
            next_ += size;
            inFlight_++;
        }
        if (inFlight_ == 0 && (stopping() || localEnd_))
            afterLastWrite();
    }

private:
    void onWritten(uint64_t at, uint64_t size, const Status &s)
    {
        inFlight_--;
        if (s.ok())
            moved(at, size);
        else
            fail(s);
        pump();
    }

    void afterLastWrite()
    {
        if (!stopping() && options_.fsync && !fsyncSent_ && client_.version().fsync) {
            fsyncSent_ = true;
            auto self = std::static_pointer_cast<Upload>(shared_from_this());
            if (client_.fsync(handle_, [self](const Status &s) {
                    self->inFlight_--;
                    if (!s.ok())
                        self->fail(s);
                    self->finish(self->next_);
                })) {
                inFlight_++;
                return;
            }
        }
        finish(next_);
    }

    Bytes buffer_;
    bool localEnd_ = false, fsyncSent_ = false;
};

template <class T>
bool startTransfer(SftpClient &client, const Handle &handle, int fd, uint64_t offset, Progress progress,
                   TransferDone done, uint32_t chunk, const TransferOptions &options)
{
    if (client.room() == 0)
        return false;
    auto transfer =
        std::make_shared<T>(client, handle, fd, offset, std::move(progress), std::move(done), chunk, options);
    transfer->pump();
    return transfer->started();
}

} // namespace

bool download(SftpClient &client, const Handle &handle, int fd, uint64_t offset, Progress progress,
              TransferDone done, TransferOptions options)
{
    return startTransfer<Download>(client, handle, fd, offset, std::move(progress), std::move(done),
                                   client.readSize(), options);
}

bool upload(SftpClient &client, const Handle &handle, int fd, uint64_t offset, Progress progress,
            TransferDone done, TransferOptions options)
{
    return startTransfer<Upload>(client, handle, fd, offset, std::move(progress), std::move(done),
                                 client.writeSize(), options);
}

} // namespace ssh::sftp
