/*
 * One SFTP session on the shared route (sftp_connection.h).
 */
#include "vosk/sftp_connection.h"

#include "helper/helper_exit.h"

#include <algorithm>

namespace vosk {

SftpConnection::SftpConnection(helper::EventLoop &loop, helper::EventClient &events,
                               const route::SessionSettings &settings)
    : stream_(route::openSshStream(loop, events, settings)),
      login_(route::loginSsh(loop, events, settings.ssh, route::destinationEndpoint(settings), stream_.fd,
                             stream_.firstBytes))
{
    route::SshLink &link = *login_.link;
    linkEvents_ = link.onEvent([](ssh::Event &event) {
        if (auto *closed = std::get_if<ssh::event::Closed>(&event))
            throw route::ConnectionEnded(route::closedSentence(*closed));
    });
    keepalive_ =
        std::make_unique<LinkKeepalive>(link, std::chrono::seconds(std::max(0, settings.keepaliveSeconds)));
    files_ = std::make_unique<RemoteFiles>(loop, link);
}

} // namespace vosk
