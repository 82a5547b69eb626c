/*
 * The SFTP client over a session channel (see channel_stream.h).
 */
#include "ssh/sftp/channel_stream.h"

namespace ssh::sftp {
namespace {

SessionSpec sftpSubsystem()
{
    SessionSpec spec;
    spec.start = SessionSpec::Start::subsystem;
    spec.command = "sftp";
    return spec;
}

} // namespace

SessionChannel::Callbacks ChannelStream::callbacks(SftpClient &client)
{
    SessionChannel::Callbacks cb;
    // Standard error of the subsystem carries nothing of the protocol.
    cb.output = [&client](ByteView data, bool is_stderr) {
        if (!is_stderr)
            client.receive(data);
    };
    cb.started = [&client](bool ok) {
        if (ok)
            client.start();
        else
            client.end(SftpError::subsystemRefused);
    };
    cb.closed = [&client] { client.receiveEof(); };
    return cb;
}

ChannelStream::ChannelStream(Connection &conn, SftpClient &client)
    : client_(client), session_(conn, sftpSubsystem(), callbacks(client))
{
    if (session_.closed())
        client_.end(SftpError::connectionLost, "no session channel could be opened");
}

void ChannelStream::tick()
{
    if (client_.ended()) {
        session_.close();
        return;
    }
    ByteView out = client_.output();
    if (out.empty() || !session_.isOpen())
        return;
    session_.write(out);
    client_.consumeOutput(out.size());
}

std::optional<Millis> ChannelStream::nextDeadline() const
{
    if (!client_.output().empty() && session_.isOpen())
        return Millis{0};
    return std::nullopt;
}

} // namespace ssh::sftp
