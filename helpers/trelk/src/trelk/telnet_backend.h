/*
 * TelnetBackend: Telnet over TCP (possibly through a proxy). It negotiates actively (offers its
 * options at once) or passively (waits until the server negotiates first), and supports echo and
 * suppress-go-ahead from the server, and window size, terminal type, terminal speed and the
 * environment options (the new one, and the old one in its RFC 1408 or BSD reading) from us.
 * Local echo follows the server's echo, local editing lasts until go-ahead is suppressed.
 */
#pragma once

#include "trelk/backend_context.h"
#include "trelk/byte_stream.h"
#include "route/session_settings.h"

#include <array>
#include <memory>
#include <string>

namespace trelk {

class TelnetBackend : public Backend {
public:
    explicit TelnetBackend(const BackendContext &context);

    void start() override;
    void send(std::string_view bytes) override;
    void resize(const helper::WindowSize &size) override;
    void resumeReading() override { stream_->updateInterest(); }
    bool acceptsInput() const override { return !stream_->outputFull(); }
    bool autoEcho() const override { return !they_[echoOption]; }
    bool autoEdit() const override { return !they_[sgaOption]; }

private:
    static constexpr unsigned char echoOption = 1, sgaOption = 3;

    void received(std::string_view bytes);
    void negotiation(unsigned char verb, unsigned char option);
    void subnegotiation(const std::string &body);
    void offerOptions();
    void command(unsigned char verb, unsigned char option);
    void subnegotiate(unsigned char option, std::string body);
    void optionActivated(unsigned char option);
    std::string environmentReply(unsigned char option) const;
    void scheduleKeepalive();

    helper::EventLoop &loop_;
    helper::EventClient &events_;
    const route::SessionSettings &settings_;
    BackendHost &host_;
    std::unique_ptr<ByteStream> stream_;

    std::array<bool, 256> we_{}; // options we perform
    std::array<bool, 256> they_{}; // options the server performs
    std::array<bool, 256> askedWill_{}; // our WILL awaiting its answer
    std::array<bool, 256> askedDo_{}; // our DO awaiting its answer
    bool offered_ = false;
    helper::WindowSize size_;
    helper::Registration keepalive_;

    enum class State { data, iac, verb, sb, sbData, sbIac } state_ = State::data;
    unsigned char verb_ = 0;
    std::string sb_;
    bool afterCR_ = false;
};

} // namespace trelk
