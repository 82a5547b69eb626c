/*
 * The thin adapter between an SftpClient and an SSH session channel running the "sftp"
 * subsystem: the channel's output goes to the client, and the client's requests go into the
 * channel on each turn of the loop (a PollSource with no descriptor of its own, due at once while
 * requests wait). The channel's windows carry the flow control; the session ends with the
 * channel, and the channel is closed when the session ends first.
 */
#pragma once

#include "ssh/connection/session_channel.h"
#include "ssh/io/poll_source.h"
#include "ssh/sftp/sftp_client.h"

namespace ssh::sftp {

class ChannelStream final : public PollSource {
public:
    ChannelStream(Connection &conn, SftpClient &client);

    void tick() override;
    std::optional<Millis> nextDeadline() const override;

    const SessionChannel &channel() const { return session_; }

private:
    static SessionChannel::Callbacks callbacks(SftpClient &client);

    SftpClient &client_;
    SessionChannel session_;
};

} // namespace ssh::sftp
