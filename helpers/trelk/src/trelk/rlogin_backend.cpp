/*
 * Rlogin (rlogin_backend.h).
 */
#include "trelk/rlogin_backend.h"

#include "route/proxy_client.h"
#include "trelk/raw_backend.h"

namespace trelk {

namespace {

constexpr unsigned char windowSizeRequest = 0x80;

std::string word16(int value)
{
    return {static_cast<char>((value >> 8) & 0xFF), static_cast<char>(value & 0xFF)};
}

} // namespace

std::string rloginGreeting(const route::SessionSettings &s)
{
    // The remote user defaults to the local login name, as Rlogin servers expect one.
    std::string remote = s.user.empty() ? s.rloginLocalUser : s.user;
    std::string greeting(1, '\0');
    greeting += s.rloginLocalUser + '\0';
    greeting += remote + '\0';
    greeting += s.terminalType + "/" + s.rloginSpeed + '\0';
    return greeting;
}

void RloginBackend::start()
{
    route::OpenedConnection opened = route::openConnection(loop_, events_, settings_);
    auto handlers = tcpHandlers(host_);
    handlers.data = [this](std::string_view bytes) { received(bytes); };
    handlers.urgent = [this](unsigned char byte) { urgent(byte); };
    stream_ = std::make_unique<ByteStream>(loop_, host_, opened.fd, std::move(handlers));
    events_.log("Connected to " + settings_.host);
    stream_->write(rloginGreeting(settings_));
    if (!opened.firstBytes.empty())
        received(opened.firstBytes);
}

void RloginBackend::received(std::string_view bytes)
{
    if (firstByte_ && !bytes.empty()) {
        firstByte_ = false;
        if (bytes.front() == '\0')
            bytes.remove_prefix(1); // the server's acceptance of the greeting
    }
    if (!bytes.empty())
        host_.deliver(bytes);
}

void RloginBackend::urgent(unsigned char byte)
{
    if (byte & windowSizeRequest) {
        sizeWanted_ = true;
        resize(helper::windowSize());
    }
}

void RloginBackend::resize(const helper::WindowSize &size)
{
    if (!sizeWanted_)
        return;
    stream_->write(std::string("\xFF\xFFss", 4) + word16(size.rows) + word16(size.columns) +
                   word16(size.xPixels) + word16(size.yPixels));
}

} // namespace trelk
