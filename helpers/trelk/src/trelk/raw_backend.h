/*
 * RawBackend: a plain TCP byte pipe (possibly through a proxy). Local echo and editing are on
 * when left to the protocol, as a raw peer does neither.
 */
#pragma once

#include "trelk/backend_context.h"
#include "trelk/byte_stream.h"
#include "route/session_settings.h"

#include <memory>

namespace trelk {

class RawBackend : public Backend {
public:
    explicit RawBackend(const BackendContext &context)
        : loop_(context.loop), events_(context.events), settings_(context.settings), host_(context.host)
    {
    }

    void start() override;
    void send(std::string_view bytes) override { stream_->write(bytes); }
    void resumeReading() override { stream_->updateInterest(); }
    bool acceptsInput() const override { return !stream_->outputFull(); }
    bool autoEcho() const override { return true; }
    bool autoEdit() const override { return true; }
    std::string_view lineEnd() const override { return "\r\n"; }

private:
    helper::EventLoop &loop_;
    helper::EventClient &events_;
    const route::SessionSettings &settings_;
    BackendHost &host_;
    std::unique_ptr<ByteStream> stream_;
};

// The stream handlers every TCP backend starts from: network error sentences, a clean close.
ByteStream::Handlers tcpHandlers(BackendHost &host);

} // namespace trelk
