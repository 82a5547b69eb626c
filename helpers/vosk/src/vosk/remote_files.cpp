/*
 * The copy's SFTP session (remote_files.h).
 */
#include "vosk/remote_files.h"

#include "helper/helper_exit.h"

#include "ssh/sftp/folder_listing.h"
#include "ssh/sftp/sftp_protocol.h"

#include <algorithm>

namespace vosk {

namespace {

ssh::sftp::SftpClient::Callbacks noCallbacks()
{
    return {[] {}, [](ssh::sftp::SftpError, const std::string &) {}};
}

} // namespace

RemoteFiles::RemoteFiles(helper::EventLoop &loop, route::SshLink &link)
    : loop_(loop), link_(link), client_(noCallbacks())
{
    stream_ = std::make_unique<ssh::sftp::ChannelStream>(link_.connection(), client_);
    streamed_ = link_.addSource(*stream_);
    loop_.runUntil([this] { return client_.ready() || client_.ended(); });
    if (client_.ended())
        throw helper::FatalError("The server did not start its SFTP service: " + client_.endLine());
}

// The client is not ended here: that would answer the requests still out, whose callbacks write
// into the frames of calls a hang-up or failure has already left. The channel detaches.
RemoteFiles::~RemoteFiles() = default;

void RemoteFiles::sessionEnded() const
{
    throw route::ConnectionEnded("The SFTP session ended: " + client_.endReason());
}

bool RemoteFiles::roomOrEnded() const { return client_.room() > 0 || client_.ended(); }

void RemoteFiles::waitForRoom()
{
    loop_.runUntilRoom([this] { return roomOrEnded(); });
}

void RemoteFiles::call(const std::function<bool(bool &done)> &send)
{
    bool done = false;
    waitForRoom();
    if (client_.ended() || !send(done))
        sessionEnded();
    try {
        loop_.runUntil([&done] { return done; });
    } catch (const helper::Interrupted &) {
        finishCancelled([&done] { return done; });
        throw;
    }
    if (client_.ended())
        sessionEnded();
}

void RemoteFiles::finishCancelled(const std::function<bool()> &done)
{
    if (!loop_.finishWhileHeard(
            kCancelSilence, [this] { return client_.received(); }, done))
        giveUp();
    if (client_.ended())
        sessionEnded();
}

void RemoteFiles::closeCancelled(const Handle &handle)
{
    LaterPtr closed = closeLater(handle);
    finishCancelled([&closed] { return closed->answered; });
}

// Ending the session answers what is still out while the frames waiting for it are alive.
void RemoteFiles::giveUp()
{
    client_.end(ssh::sftp::SftpError::byApplication);
    throw route::ConnectionEnded("After the cancel the server sent nothing for " +
                                 std::to_string(kCancelSilence.count()) +
                                 " seconds, so the connection was given up.");
}

RemoteFiles::LaterPtr RemoteFiles::later(const std::function<bool(const LaterPtr &)> &send)
{
    waitForRoom();
    return sentNow(send);
}

RemoteFiles::LaterPtr RemoteFiles::sentNow(const std::function<bool(const LaterPtr &)> &send)
{
    auto result = std::make_shared<Later>();
    if (client_.ended() || !send(result))
        sessionEnded();
    return result;
}

RemoteFiles::LaterPtr RemoteFiles::openLater(const std::string &path, std::uint32_t flags, const Attrs &attrs)
{
    return later([&](const LaterPtr &result) {
        result->opens = true;
        return client_.open(path, flags, attrs, [result](const Status &s, const Handle &h) {
            result->status = s, result->handle = h, result->answered = true;
        });
    });
}

RemoteFiles::LaterPtr RemoteFiles::closeLater(const Handle &handle)
{
    const auto room = [this] { return roomOrEnded(); };
    try {
        loop_.runUntil(room);
    } catch (const helper::Interrupted &) {
        finishCancelled(room); // the interrupted work's next wait sees the interrupt
    }
    return sentNow([&](const LaterPtr &result) {
        return client_.closeHandle(
            handle, [result](const Status &s) { result->status = s, result->answered = true; });
    });
}

const RemoteFiles::Later &RemoteFiles::wait(const LaterPtr &sent)
{
    try {
        loop_.runUntil([&sent] { return sent->answered; });
    } catch (const helper::Interrupted &) {
        if (sent->opens) {
            finishCancelled([&sent] { return sent->answered; });
            if (sent->status.ok())
                closeCancelled(sent->handle);
        }
        throw;
    }
    if (client_.ended())
        sessionEnded();
    return *sent;
}

RemoteFiles::LaterPtr RemoteFiles::attributesLater(const std::string &path, bool followLinks)
{
    return later([&](const LaterPtr &result) {
        auto answer = [result](const Status &s, const Attrs &a) {
            result->status = s, result->attrs = a, result->answered = true;
        };
        return followLinks ? client_.stat(path, answer) : client_.lstat(path, answer);
    });
}

RemoteFiles::LaterPtr RemoteFiles::lstatLater(const std::string &path)
{
    return attributesLater(path, false);
}

std::optional<Attrs> RemoteFiles::attributesOf(const std::string &path, const LaterPtr &sent)
{
    const Later &answer = wait(sent);
    if (answer.status.code == ssh::sftp::StatusCode::noSuchFile)
        return std::nullopt;
    if (!answer.status.ok())
        throw helper::FatalError("Cannot examine remote " + path + ": " + answer.status.message);
    return answer.attrs;
}

std::optional<Attrs> RemoteFiles::lstat(const std::string &path)
{
    return attributesOf(path, attributesLater(path, false));
}

std::optional<Attrs> RemoteFiles::stat(const std::string &path)
{
    return attributesOf(path, attributesLater(path, true));
}

Status RemoteFiles::open(const std::string &path, std::uint32_t flags, const Attrs &attrs, Handle &handle)
{
    LaterPtr opened = openLater(path, flags, attrs);
    handle = wait(opened).handle;
    return opened->status;
}

std::uint64_t RemoteFiles::create(const std::string &path, std::uint32_t mode, Handle &handle)
{
    namespace open_flag = ssh::sftp::open_flag;
    Attrs attrs;
    attrs.permissions = mode;
    Status status = open(path, open_flag::write | open_flag::create | open_flag::truncate, attrs, handle);
    if (!status.ok())
        throw helper::FatalError("Cannot write remote " + path + ": " + status.message);
    return 0;
}

Status RemoteFiles::answer(const std::function<bool(ssh::sftp::StatusDone)> &send)
{
    Status status;
    call([&](bool &done) { return send([&](const Status &s) { status = s, done = true; }); });
    return status;
}

Status RemoteFiles::close(const Handle &handle)
{
    LaterPtr closed = closeLater(handle);
    return wait(closed).status;
}

Status RemoteFiles::mkdir(const std::string &path, const Attrs &attrs)
{
    return answer([&](auto done) { return client_.mkdir(path, attrs, std::move(done)); });
}

Status RemoteFiles::setstat(const std::string &path, const Attrs &attrs)
{
    return answer([&](auto done) { return client_.setstat(path, attrs, std::move(done)); });
}

Status RemoteFiles::remove(const std::string &path)
{
    return answer([&](auto done) { return client_.remove(path, std::move(done)); });
}

Status RemoteFiles::rmdir(const std::string &path)
{
    return answer([&](auto done) { return client_.rmdir(path, std::move(done)); });
}

Status RemoteFiles::rename(const std::string &from, const std::string &to)
{
    return answer([&](auto done) { return client_.rename(from, to, std::move(done)); });
}

Status RemoteFiles::realpath(const std::string &path, std::string &resolved)
{
    Status status;
    call([&](bool &done) {
        return client_.realpath(path, [&](const Status &s, std::vector<NameEntry> &names) {
            status = s, resolved = names.empty() ? std::string() : names.front().name, done = true;
        });
    });
    return status;
}

Status RemoteFiles::list(const std::string &path, std::size_t maxEntries, std::vector<NameEntry> &entries)
{
    Status status;
    call([&](bool &done) {
        return ssh::sftp::listFolder(
            client_, path, nullptr,
            [&](const Status &s, std::vector<NameEntry> &names) {
                status = s, entries = std::move(names), done = true;
            },
            maxEntries, [this] { return loop_.interrupted(); });
    });
    return status;
}

Status RemoteFiles::read(const Handle &handle, std::uint64_t offset, std::uint32_t length, std::string &data)
{
    Status status;
    call([&](bool &done) {
        return client_.read(handle, offset, std::min(length, client_.readSize()),
                            [&](const Status &s, auto bytes) {
                                status = s, data.assign(bytes.begin(), bytes.end()), done = true;
                            });
    });
    return status;
}

Status RemoteFiles::fsync(const Handle &handle)
{
    return answer([&](auto done) { return fsyncLater(handle, std::move(done)); });
}

bool RemoteFiles::fsyncLater(const Handle &handle, std::function<void(const Status &)> done)
{
    return client_.room() > 0 && client_.fsync(handle, std::move(done));
}

ssh::sftp::TransferResult RemoteFiles::transfer(Primitive primitive, const Handle &handle, int fd,
                                                const Progress &progress, std::uint64_t offset,
                                                ssh::sftp::TransferOptions options)
{
    ssh::sftp::TransferResult result;
    options.cancelled = [this, own = std::move(options.cancelled)] {
        return loop_.interrupted() || (own && own());
    };
    try {
        call([&](bool &done) {
            return primitive(
                client_, handle, fd, offset, progress,
                [&](const ssh::sftp::TransferResult &r) { result = r, done = true; }, options);
        });
    } catch (const helper::Interrupted &) {
        closeCancelled(handle);
        throw;
    }
    return result;
}

ssh::sftp::TransferResult RemoteFiles::download(const Handle &handle, int fd, const Progress &progress,
                                                std::uint64_t offset, ssh::sftp::TransferOptions options)
{
    return transfer(ssh::sftp::download, handle, fd, progress, offset, std::move(options));
}

ssh::sftp::TransferResult RemoteFiles::upload(const Handle &handle, int fd, const Progress &progress,
                                              std::uint64_t offset, ssh::sftp::TransferOptions options)
{
    return transfer(ssh::sftp::upload, handle, fd, progress, offset, std::move(options));
}

} // namespace vosk
