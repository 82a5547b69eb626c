/*
 * RemoteFiles: the SFTP session of one copy, over a session channel of the logged-in link, with
 * each request waited for in the event loop, so the copy can be written as linear code. A
 * request the server refuses comes back as its Status; a session that ends throws FatalError
 * with its event line, and a stopped loop (SIGHUP) throws HelperExit wherever the copy waits.
 * An interrupted loop (the console's Ctrl-C) stops the work more gently, leaving the session
 * usable: no new request goes out, a listing or transfer under way stops at its next reply, and
 * once the replies on their way are in (and a cancelled transfer's file, or one an OPEN on its way
 * opens, is closed) the wait throws helper::Interrupted. However slow the link, the cancel waits
 * while the server sends; one silent for kCancelSilence is given up: the session ends, as when it
 * ends of itself, with route::ConnectionEnded.
 */
#pragma once

#include "helper/event_loop.h"
#include "route/ssh_link.h"

#include "ssh/sftp/channel_stream.h"
#include "ssh/sftp/file_transfer.h"
#include "ssh/sftp/sftp_client.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vosk {

using ssh::sftp::Attrs;
using ssh::sftp::Handle;
using ssh::sftp::NameEntry;
using ssh::sftp::Status;

class RemoteFiles {
public:
    // How long a cancel waits for the replies on their way while the server sends nothing.
    static constexpr std::chrono::seconds kCancelSilence{2};

    // Opens the "sftp" subsystem and waits for the server's version.
    RemoteFiles(helper::EventLoop &loop, route::SshLink &link);
    ~RemoteFiles();
    RemoteFiles(const RemoteFiles &) = delete;
    RemoteFiles &operator=(const RemoteFiles &) = delete;

    // The attributes, or nothing when the server answers that there is no such file; any other
    // refusal is a FatalError naming the path.
    std::optional<Attrs> lstat(const std::string &path);
    std::optional<Attrs> stat(const std::string &path);

    Status open(const std::string &path, std::uint32_t flags, const Attrs &attrs, Handle &handle);
    // Opens the file at path for writing, created with `mode` or cut to nothing; returns the
    // offset to write from (0). Throws FatalError.
    std::uint64_t create(const std::string &path, std::uint32_t mode, Handle &handle);
    Status close(const Handle &handle);
    Status mkdir(const std::string &path, const Attrs &attrs);
    Status remove(const std::string &path);
    Status rmdir(const std::string &path);
    Status rename(const std::string &from, const std::string &to);
    // The server's absolute form of path.
    Status realpath(const std::string &path, std::string &resolved);
    // False once the SFTP session has ended.
    bool alive() const { return !client_.ended(); }
    Status setstat(const std::string &path, const Attrs &attrs);
    // The whole listing of a folder ("." and ".." included), at most maxEntries names beside them.
    Status list(const std::string &path, std::size_t maxEntries, std::vector<NameEntry> &entries);

    // Up to `length` bytes of the file behind handle at offset (fewer at its end, none past it).
    Status read(const Handle &handle, std::uint64_t offset, std::uint32_t length, std::string &data);
    std::uint32_t readSize() const { return client_.readSize(); }
    // fsync@openssh.com, when the server offers it.
    bool offersFsync() const { return client_.version().fsync; }
    Status fsync(const Handle &handle);
    // The same without waiting, for use inside a transfer's callbacks: false when no request
    // can be sent now; `done` is called when the answer comes while the loop runs.
    bool fsyncLater(const Handle &handle, std::function<void(const Status &)> done);

    // A request sent without waiting for its answer, so the next ones can go out behind it
    // (within the client's bound on outstanding requests); wait() takes the answer. Interrupted,
    // wait() leaves the answer to come, but for an OPEN's, whose file it closes.
    struct Later {
        bool answered = false;
        bool opens = false;
        Status status;
        Handle handle; // open
        Attrs attrs; // lstat
    };
    using LaterPtr = std::shared_ptr<Later>;
    LaterPtr lstatLater(const std::string &path);
    // The answer to lstatLater(path) as lstat gives it.
    std::optional<Attrs> attributesOf(const std::string &path, const LaterPtr &sent);
    LaterPtr openLater(const std::string &path, std::uint32_t flags, const Attrs &attrs);
    // Goes out even from interrupted work, which must leave no file open.
    LaterPtr closeLater(const Handle &handle);
    const Later &wait(const LaterPtr &sent);

    using Progress = std::function<void(std::uint64_t bytes)>;
    // The remote file behind handle into fd, or fd to it, from offset to the end; false with
    // the reason.
    ssh::sftp::TransferResult download(const Handle &handle, int fd, const Progress &progress,
                                       std::uint64_t offset = 0, ssh::sftp::TransferOptions options = {});
    ssh::sftp::TransferResult upload(const Handle &handle, int fd, const Progress &progress,
                                     std::uint64_t offset = 0, ssh::sftp::TransferOptions options = {});

private:
    // Sends one request through `send` (given the callback's flag to raise) and waits for it;
    // interrupted, for the replies on their way first.
    void call(const std::function<bool(bool &done)> &send);
    // The same for a request answered by a status alone.
    Status answer(const std::function<bool(ssh::sftp::StatusDone)> &send);
    // One more request may go out, or none ever will.
    bool roomOrEnded() const;
    // Until one more request may go out; an interrupted loop sends none.
    void waitForRoom();
    // Sends one request through `send` once there is room, its answer kept in the result.
    LaterPtr later(const std::function<bool(const LaterPtr &)> &send);
    // The same without waiting: there is room.
    LaterPtr sentNow(const std::function<bool(const LaterPtr &)> &send);
    LaterPtr attributesLater(const std::string &path, bool followLinks);
    // Throws the FatalError of the ended session, in the words of its reason.
    [[noreturn]] void sessionEnded() const;
    // What a cancel waits for before it gives way: `done`, or the session is given up once the
    // server has sent nothing for kCancelSilence.
    void finishCancelled(const std::function<bool()> &done);
    // The CLOSE of the file a cancelled transfer leaves, answered.
    void closeCancelled(const Handle &handle);
    [[noreturn]] void giveUp();
    using Primitive = decltype(&ssh::sftp::download); // download or upload
    ssh::sftp::TransferResult transfer(Primitive primitive, const Handle &handle, int fd,
                                       const Progress &progress, std::uint64_t offset,
                                       ssh::sftp::TransferOptions options);

    helper::EventLoop &loop_;
    route::SshLink &link_;
    ssh::sftp::SftpClient client_;
    std::unique_ptr<ssh::sftp::ChannelStream> stream_;
    helper::Registration streamed_; // the stream in the link's turns, undone before it goes
};

} // namespace vosk
