/*
 * Raw TCP (raw_backend.h).
 */
#include "trelk/raw_backend.h"

#include "trelk/proxy_client.h"
#include "trelk/tcp_connection.h"

namespace trelk {

ByteStream::Handlers tcpHandlers(BackendHost &host)
{
    ByteStream::Handlers handlers;
    handlers.data = [&host](std::string_view bytes) { host.deliver(bytes); };
    handlers.closed = [&host] { host.ended(0); };
    handlers.errorSentence = networkError;
    return handlers;
}

void RawBackend::start()
{
    OpenedConnection opened = openConnection(loop_, events_, settings_);
    stream_ = std::make_unique<ByteStream>(loop_, host_, opened.fd, tcpHandlers(host_));
    events_.log("Connected to " + settings_.host);
    if (!opened.firstBytes.empty())
        host_.deliver(opened.firstBytes);
}

} // namespace trelk
