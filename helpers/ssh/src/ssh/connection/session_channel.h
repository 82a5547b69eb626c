/*
 * A session channel (RFC 4254 section 6): agent forwarding, a pseudo-terminal with its modes,
 * environment, then a shell, a command or a subsystem; afterwards input, EOF, window changes,
 * signals and Break (RFC 4335), and the exit status or signal the server reports. Sits on one
 * Channel of a Connection; the caller hears output and the end through callbacks.
 */
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ssh/connection/connection.h"

namespace ssh {

struct PtyRequest {
    std::string term = "xterm";
    uint32_t columns = 80, rows = 24, widthPx = 0, heightPx = 0;
    // Encoded terminal modes (RFC 4254 section 8): opcode 1-159 and value; TTY_OP_ISPEED is 128,
    // TTY_OP_OSPEED 129.
    std::vector<std::pair<uint8_t, uint32_t>> modes;
};

// The terminal-modes string of a pty-req: each opcode and value, then TTY_OP_END.
Bytes encodeTerminalModes(const std::vector<std::pair<uint8_t, uint32_t>> &modes);

struct SessionSpec {
    enum class Start { shell, exec, subsystem };
    Start start = Start::shell;
    std::string command; // the command for Exec, the subsystem's name for Subsystem
    std::optional<PtyRequest> pty;
    std::vector<std::pair<std::string, std::string>> env;
    bool forwardAgent = false;
    // Output is given back as window only through SessionChannel::consumed(), so a caller that
    // cannot pass it on at once (a full terminal) holds the server back.
    bool holdWindow = false;
};

struct ExitSignal {
    std::string name; // without "SIG", as the server sends it
    bool coreDumped = false;
    std::string message; // sanitised
};

class SessionChannel final : public ChannelHandler {
public:
    struct Callbacks {
        std::function<void(ByteView data, bool is_stderr)> output;
        // The shell, command or subsystem started (true) or was refused or never opened (false).
        std::function<void(bool ok)> started;
        std::function<void(bool ok)> breakResult;
        std::function<void()> closed;
    };

    SessionChannel(Connection &conn, SessionSpec spec, Callbacks callbacks);
    ~SessionChannel() override;

    void write(ByteView data);
    void sendEof();
    void close();
    void windowChange(uint32_t columns, uint32_t rows, uint32_t width_px = 0, uint32_t height_px = 0);
    void signal(std::string_view name); // "INT", "TERM", ...
    void sendBreak(uint32_t milliseconds);
    // With holdWindow: n bytes of output were passed on.
    void consumed(size_t n)
    {
        if (channel_)
            channel_->consumed(n);
    }

    bool isOpen() const { return channel_ && channel_->isOpen(); }
    bool closed() const { return closed_; }
    // Set when the server refused a pty or agent forwarding, for the event log.
    const std::vector<std::string> &refusals() const { return refusals_; }
    const std::optional<uint32_t> &exitStatus() const { return exitStatus_; }
    const std::optional<ExitSignal> &exitSignal() const { return exitSignal_; }
    size_t queued() const { return channel_ ? channel_->queued() : 0; }
    // What was written and has not left: still queued, or dropped as the channel closed.
    size_t unsent() const { return channel_ ? channel_->queued() + channel_->dropped() : unsent_; }

private:
    enum class Reply { agent, pty, start, breakRequest };

    void onOpenResult(Channel &ch, bool ok, const std::string &why) override;
    void onData(Channel &ch, ByteView data, uint32_t ext) override;
    bool onRequest(Channel &ch, std::string_view type, Reader &args) override;
    void onReply(Channel &ch, bool ok) override;
    void onClosed(Channel &ch) override;
    void ask(Reply what, std::string_view type, ByteView args);

    Connection &conn_;
    SessionSpec spec_;
    Callbacks cb_;
    Channel *channel_ = nullptr;
    std::deque<Reply> replies_;
    std::vector<std::string> refusals_;
    std::optional<uint32_t> exitStatus_;
    std::optional<ExitSignal> exitSignal_;
    size_t unsent_ = 0; // once the channel is gone
    bool startedReported_ = false;
    bool closed_ = false;
};

} // namespace ssh
