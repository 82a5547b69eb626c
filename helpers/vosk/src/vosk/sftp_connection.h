/*
 * SftpConnection: one SFTP session on the SSH route every helper shares: the stream (directly,
 * through a proxy or a jump host), the login with its host-key checks and prompts, the
 * session's keepalives and the "sftp" subsystem. The link ending is a FatalError with its
 * sentence, wherever the helper waits. Used by the copy helper and the SFTP console.
 */
#pragma once

#include "helper/event_client.h"
#include "helper/event_loop.h"
#include "route/session_settings.h"
#include "route/ssh_login.h"
#include "route/ssh_route.h"
#include "vosk/link_keepalive.h"
#include "vosk/remote_files.h"

#include <memory>

namespace vosk {

class SftpConnection {
public:
    // Connects and logs in; throws FatalError, or HelperExit when the user cancels.
    SftpConnection(helper::EventLoop &loop, helper::EventClient &events,
                   const route::SessionSettings &settings);
    SftpConnection(const SftpConnection &) = delete;
    SftpConnection &operator=(const SftpConnection &) = delete;

    RemoteFiles &files() { return *files_; }

private:
    route::SshStream stream_; // what carries the link (a jump host's tunnel) lives as long
    route::SshLoginResult login_;
    helper::Registration linkEvents_; // the link's end, a FatalError wherever the helper waits
    std::unique_ptr<LinkKeepalive> keepalive_;
    std::unique_ptr<RemoteFiles> files_;
};

} // namespace vosk
