/*
 * Raw TCP (raw_backend.h).
 */
#include "trelk/raw_backend.h"

#include "route/proxy_client.h"
#include "route/tcp_connection.h"

namespace trelk {

ByteStream::Handlers tcpHandlers(BackendHost &host)
{
    ByteStream::Handlers handlers;
    handlers.data = [&host](std::string_view bytes) { host.deliver(bytes); };
    handlers.closed = [&host] { host.ended(0); };
    handlers.errorSentence = route::networkError;
    return handlers;
}

void RawBackend::start()
{
    route::OpenedConnection opened = route::openConnection(loop_, events_, settings_);
    stream_ = std::make_unique<ByteStream>(loop_, host_, opened.fd, tcpHandlers(host_));
    events_.log("Connected to " + settings_.host);
    if (!opened.firstBytes.empty())
        host_.deliver(opened.firstBytes);
}

} // namespace trelk
