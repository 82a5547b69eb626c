/*
 * RloginBackend: the Rlogin protocol over TCP (possibly through a proxy): the greeting of
 * local user, remote user and terminal type/speed, the server's first zero byte, and the window
 * size it asks for with an urgent byte. Local echo and editing are off when left to it.
 */
#pragma once

#include "trelk/backend_context.h"
#include "trelk/byte_stream.h"
#include "route/session_settings.h"

#include <memory>
#include <string>

namespace trelk {

// The four greeting fields, each ended by a zero byte (the first field is empty).
std::string rloginGreeting(const route::SessionSettings &settings);

class RloginBackend : public Backend {
public:
    explicit RloginBackend(const BackendContext &context)
        : loop_(context.loop), events_(context.events), settings_(context.settings), host_(context.host)
    {
    }

    void start() override;
    void send(std::string_view bytes) override { stream_->write(bytes); }
    void resize(const helper::WindowSize &size) override;
    void resumeReading() override { stream_->updateInterest(); }
    bool acceptsInput() const override { return !stream_->outputFull(); }
    bool autoEcho() const override { return false; }
    bool autoEdit() const override { return false; }

private:
    void received(std::string_view bytes);
    void urgent(unsigned char byte);

    helper::EventLoop &loop_;
    helper::EventClient &events_;
    const route::SessionSettings &settings_;
    BackendHost &host_;
    std::unique_ptr<ByteStream> stream_;
    bool firstByte_ = true;
    bool sizeWanted_ = false;
};

} // namespace trelk
