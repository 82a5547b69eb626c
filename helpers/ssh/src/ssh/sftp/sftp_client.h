/*
 * The socket-free SFTP version 3 client: bytes from the server in, request bytes out, each
 * request answered through its own callback when the reply with its id arrives, in any order.
 * Sits on a byte stream given by a thin adapter (channel_stream.h over an SSH session channel,
 * descriptor_stream.h over any connected descriptor); the file primitives of file_transfer.h and
 * folder_listing.h are built on its requests. Everything the server sends is bounded, and a
 * malformed or unexpected message ends the session through end(), never the program.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>

#include "ssh/base/bytes.h"
#include "ssh/sftp/sftp_error.h"
#include "ssh/sftp/sftp_messages.h"
#include "ssh/sftp/sftp_protocol.h"

namespace ssh::sftp {

using StatusDone = std::function<void(const Status &)>;
using HandleDone = std::function<void(const Status &, const Handle &)>;
// Data on Ok; Eof at the end of the file.
using DataDone = std::function<void(const Status &, ByteView data)>;
using NamesDone = std::function<void(const Status &, std::vector<NameEntry> &names)>;
using AttrsDone = std::function<void(const Status &, const Attrs &)>;

class SftpClient {
public:
    struct Callbacks {
        // VERSION arrived (and the limits, when the server offers them): requests may be sent.
        std::function<void()> ready;
        // The session ended; line is the event line that says why.
        std::function<void(SftpError, const std::string &line)> ended;
    };

    explicit SftpClient(Callbacks callbacks);
    SftpClient(const SftpClient &) = delete;
    SftpClient &operator=(const SftpClient &) = delete;

    // The adapter's side: the stream is up (INIT goes out), bytes arrived, the stream ended.
    void start();
    void receive(ByteView data);
    void receiveEof();
    ByteView output() const { return {output_.data() + outputSent_, output_.size() - outputSent_}; }
    void consumeOutput(size_t n);

    // The one place a session ends: every outstanding request hears ConnectionLost with the event
    // line, then Callbacks::ended. Later calls do nothing.
    void end(SftpError why, std::string_view detail = {});
    void close() { end(SftpError::byApplication); }

    bool ready() const { return ready_ && !ended_; }
    bool ended() const { return ended_; }
    SftpError error() const { return error_; }
    const std::string &endLine() const { return endLine_; }
    // Why the session ended, the end line without its opening words, for a caller's own sentence.
    const std::string &endReason() const { return endReason_; }
    // Requests that may still be sent before the window of outstanding ones is full.
    size_t room() const { return ready() ? requestWindow - pending_.size() : 0; }
    size_t outstanding() const { return pending_.size(); }
    // Bytes the server has sent on the stream, for a caller that measures its silence.
    uint64_t received() const { return received_; }
    const Version &version() const { return version_; }
    uint32_t readSize() const { return readSize_; }
    uint32_t writeSize() const { return writeSize_; }

    // Requests. Each returns false, sending nothing and never calling done, when the session is
    // not ready or room() is 0, or a path holds a NUL. A path longer than maxPath is not sent:
    // done hears a Failure with pathTooLong at once. A listed name longer than maxName, or a
    // resolved path longer than maxPath, comes back as a Failure with nameTooLong or
    // answeredPathTooLong, and no names.
    bool open(std::string_view path, uint32_t flags, const Attrs &attrs, HandleDone done);
    bool closeHandle(const Handle &h, StatusDone done);
    // length at most readSize().
    bool read(const Handle &h, uint64_t offset, uint32_t length, DataDone done);
    // data at most writeSize().
    bool write(const Handle &h, uint64_t offset, ByteView data, StatusDone done);
    bool stat(std::string_view path, AttrsDone done);
    bool lstat(std::string_view path, AttrsDone done);
    bool fstat(const Handle &h, AttrsDone done);
    bool setstat(std::string_view path, const Attrs &attrs, StatusDone done);
    bool fsetstat(const Handle &h, const Attrs &attrs, StatusDone done);
    bool opendir(std::string_view path, HandleDone done);
    bool readdir(const Handle &h, NamesDone done);
    bool remove(std::string_view path, StatusDone done);
    bool mkdir(std::string_view path, const Attrs &attrs, StatusDone done);
    bool rmdir(std::string_view path, StatusDone done);
    // The one name REALPATH answers with.
    bool realpath(std::string_view path, NamesDone done);
    // posix-rename@openssh.com (replaces the target) when offered, else the plain RENAME.
    bool rename(std::string_view from, std::string_view to, StatusDone done);
    // fsync@openssh.com: false too when the server does not offer it.
    bool fsync(const Handle &h, StatusDone done);

    static constexpr size_t requestWindow = maxOutstanding;

private:
    // What a request takes besides STATUS.
    enum class Expect : uint8_t { status, handle, data, names, oneName, attrs, limits };
    struct Pending {
        Expect expect;
        uint32_t maxData; // for READ
        std::function<void(Reply &)> done;
    };

    // Starts a request message: type, then a new id; the caller adds the fields and calls send().
    Writer begin(uint8_t type, Bytes &body, uint32_t &id);
    bool canSend() const { return ready() && pending_.size() < requestWindow; }
    // Queues the framed message and waits for its reply (the limits request goes before ready).
    void send(const Bytes &body, uint32_t id, Pending pending);
    // One request: its fields written by fields; false when it may not be sent.
    bool request(uint8_t type, Expect expect, const std::function<void(Writer &)> &fields,
                 std::function<void(Reply &)> done, uint32_t max_data = 0);
    // The same for a request that names paths, with their checks.
    bool pathRequest(std::initializer_list<std::string_view> paths, uint8_t type, Expect expect,
                     const std::function<void(Writer &)> &fields, std::function<void(Reply &)> done);
    void requestLimits();
    void onMessage(ByteView message);
    void onVersion(ByteView message);
    void onReply(ByteView message);
    void onLimits(const Reply &reply);
    void becomeReady();

    Callbacks cb_;
    Bytes input_;
    size_t inputRead_ = 0;
    uint64_t received_ = 0;
    Bytes output_;
    size_t outputSent_ = 0;
    std::map<uint32_t, Pending> pending_;
    uint32_t nextId_ = 1;
    Version version_;
    uint32_t readSize_ = defaultChunk, writeSize_ = defaultChunk;
    bool started_ = false, versionSeen_ = false, ready_ = false, ended_ = false;
    SftpError error_ = SftpError::none;
    std::string endReason_, endLine_;
};

} // namespace ssh::sftp
