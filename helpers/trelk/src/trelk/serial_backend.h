/*
 * SerialBackend: a local serial line opened with the "-sercfg" framing (speed, data bits,
 * parity, stop bits, flow control) in raw mode. When the application handles Break natively it
 * is told the line is ready (03 00) and each Break request is sent with tcsendbreak and answered
 * with its result (03 02). A device that cannot be opened, and a line that closes, is a
 * FatalError naming it.
 */
#pragma once

#include "trelk/backend_context.h"
#include "trelk/byte_stream.h"
#include "route/session_settings.h"

#include <memory>
#include <string>
#include <termios.h>

namespace trelk {

struct SerialFraming {
    unsigned long baud = 9600;
    speed_t speed = B9600;
    tcflag_t dataBits = CS8;
    char parity = 'n'; // n, o, e
    int stopBits = 1; // 1 or 2
    char flow = 'N'; // N, X, R
    // "baud,data,parity,stop,flow". Throws FatalError.
    static SerialFraming parse(const std::string &text);
    void applyTo(termios &modes) const;
    // "57600 baud, 7 data bits, even parity, 2 stop bits, RTS/CTS flow control"
    std::string describe() const;
};

class SerialBackend : public Backend {
public:
    explicit SerialBackend(const BackendContext &context)
        : loop_(context.loop), events_(context.events), settings_(context.settings), host_(context.host)
    {
    }

    void start() override;
    void send(std::string_view bytes) override { stream_->write(bytes); }
    void resumeReading() override { stream_->updateInterest(); }
    bool acceptsInput() const override { return !stream_->outputFull(); }
    bool autoEcho() const override { return false; }
    bool autoEdit() const override { return false; }

private:
    void sendBreak();
    std::string lineError(int error) const;

    helper::EventLoop &loop_;
    helper::EventClient &events_;
    const route::SessionSettings &settings_;
    BackendHost &host_;
    std::unique_ptr<ByteStream> stream_;
    // The helper's end still serves the channel: a Break asked then finds no line.
    helper::Registration breakRequests_;
};

} // namespace trelk
