/*
 * The session channel's requests and the server's reports (see session_channel.h).
 */
#include "ssh/connection/session_channel.h"

#include <tuple>

#include "ssh/base/bytes.h"
#include "ssh/base/sanitise.h"

namespace ssh {
namespace {

constexpr size_t maxSignalName = 64;
constexpr size_t maxPeerText = 1024;
constexpr uint8_t ttyOpEnd = 0;

} // namespace

Bytes encodeTerminalModes(const std::vector<std::pair<uint8_t, uint32_t>> &modes)
{
    Bytes out;
    Writer w(out);
    for (const auto &[op, value] : modes) {
        if (op == ttyOpEnd || op >= 160)
            continue; // 160-255 are undefined and would end parsing
        w.u8(op);
        w.u32(value);
    }
    w.u8(ttyOpEnd);
    return out;
}

SessionChannel::SessionChannel(Connection &conn, SessionSpec spec, Callbacks callbacks)
    : conn_(conn), spec_(std::move(spec)), cb_(std::move(callbacks))
{
    channel_ = conn_.openChannel("session", {}, this);
    if (!channel_) {
        closed_ = true;
        refusals_.push_back("Too many channels open");
    }
}

SessionChannel::~SessionChannel()
{
    if (channel_)
        channel_->detach();
}

void SessionChannel::ask(Reply what, std::string_view type, ByteView args)
{
    replies_.push_back(what);
    channel_->request(type, true, args);
}

void SessionChannel::onOpenResult(Channel &ch, bool ok, const std::string &why)
{
    if (!ok) {
        refusals_.push_back("Session channel refused: " + why);
        return;
    }
    if (spec_.forwardAgent)
        ask(Reply::agent, "auth-agent-req@openssh.com", {});
    if (spec_.pty) {
        const PtyRequest &p = *spec_.pty;
        Bytes a;
        Writer w(a);
        w.string(p.term);
        w.u32(p.columns);
        w.u32(p.rows);
        w.u32(p.widthPx);
        w.u32(p.heightPx);
        w.string(encodeTerminalModes(p.modes));
        ask(Reply::pty, "pty-req", a);
    }
    for (const auto &[name, value] : spec_.env) {
        Bytes a;
        Writer w(a);
        w.string(name);
        w.string(value);
        ch.request("env", false, a);
    }
    Bytes a;
    Writer w(a);
    switch (spec_.start) {
    case SessionSpec::Start::shell: ask(Reply::start, "shell", {}); break;
    case SessionSpec::Start::exec:
        w.string(spec_.command);
        ask(Reply::start, "exec", a);
        break;
    case SessionSpec::Start::subsystem:
        w.string(spec_.command);
        ask(Reply::start, "subsystem", a);
        break;
    }
}

void SessionChannel::onData(Channel &ch, ByteView data, uint32_t ext)
{
    if (cb_.output)
        cb_.output(data, ext == stderrData);
    if (!spec_.holdWindow)
        ch.consumed(data.size());
}

bool SessionChannel::onRequest(Channel &, std::string_view type, Reader &args)
{
    if (type == "exit-status") {
        uint32_t status = 0;
        if (!args.u32(status) || !args.done())
            return false;
        exitStatus_ = status;
        return true;
    }
    if (type == "exit-signal") {
        std::string_view name, message, lang;
        bool core = false;
        if (!args.text(name, maxSignalName) || !args.boolean(core) || !args.text(message) ||
            !args.text(lang) || !args.done())
            return false;
        exitSignal_ =
            ExitSignal{sanitisePeerText(name, maxSignalName), core, sanitisePeerText(message, maxPeerText)};
        return true;
    }
    return false; // keepalive@openssh.com and the like want exactly this failure
}

void SessionChannel::onReply(Channel &, bool ok)
{
    if (replies_.empty())
        return;
    Reply what = replies_.front();
    replies_.pop_front();
    switch (what) {
    case Reply::agent:
        if (!ok)
            refusals_.push_back("Agent forwarding refused");
        break;
    case Reply::pty:
        if (!ok)
            refusals_.push_back("Server refused to allocate a pseudo-terminal");
        break;
    case Reply::start:
        startedReported_ = true;
        if (cb_.started)
            cb_.started(ok);
        if (!ok)
            close();
        break;
    case Reply::breakRequest:
        if (cb_.breakResult)
            cb_.breakResult(ok);
        break;
    }
}

void SessionChannel::onClosed(Channel &ch)
{
    unsent_ = ch.queued() + ch.dropped();
    channel_ = nullptr;
    closed_ = true;
    if (!startedReported_ && cb_.started)
        cb_.started(false);
    startedReported_ = true;
    if (cb_.closed)
        cb_.closed();
}

void SessionChannel::write(ByteView data)
{
    if (channel_)
        channel_->write(data);
}

void SessionChannel::sendEof()
{
    if (channel_)
        channel_->sendEof();
}

void SessionChannel::close()
{
    if (channel_)
        channel_->close();
}

void SessionChannel::windowChange(uint32_t columns, uint32_t rows, uint32_t width_px, uint32_t height_px)
{
    if (!isOpen()) {
        // Before the server confirms the channel, the pty request it then gets carries the size.
        if (spec_.pty && channel_)
            std::tie(spec_.pty->columns, spec_.pty->rows, spec_.pty->widthPx, spec_.pty->heightPx) =
                std::tie(columns, rows, width_px, height_px);
        return;
    }
    Bytes a;
    Writer w(a);
    w.u32(columns);
    w.u32(rows);
    w.u32(width_px);
    w.u32(height_px);
    channel_->request("window-change", false, a);
}

void SessionChannel::signal(std::string_view name)
{
    if (!isOpen())
        return;
    Bytes a;
    Writer(a).string(name);
    channel_->request("signal", false, a);
}

void SessionChannel::sendBreak(uint32_t milliseconds)
{
    if (!isOpen())
        return;
    Bytes a;
    Writer(a).u32(milliseconds);
    ask(Reply::breakRequest, "break", a);
}

} // namespace ssh
