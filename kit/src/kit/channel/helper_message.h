/*
 * HelperMessage: one message that the connection helper sends on the event channel, decoded
 * from a frame payload by the rules below, and encoded by the helper side with frame(). Also the
 * application's two fixed requests, RepeatKeyExchange and SerialBreakCommand. The channel
 * (helper_event_channel.h) decodes every frame it receives with HelperMessage::decode.
 */
#pragma once

#include "kit/channel/ssh_algorithm_warning.h"
#include "kit/channel/ssh_authentication_request.h"
#include "kit/channel/ssh_host_key_request.h"
#include "kit/channel/ssh_wire.h"

#include <array>
#include <cstdint>
#include <string>
#include <variant>

namespace kit {

struct HelperMessage {
    // 04 00: 1 when the connection can repeat its key exchange, 0 or 2 when it cannot.
    struct RekeyCapability {
        std::uint8_t status = 0;
        friend bool operator==(const RekeyCapability &, const RekeyCapability &) = default;
    };
    // 04 02: 0 completed, 1 unavailable for this connection, 2 a key exchange already running.
    struct RekeyResult {
        std::uint8_t status = 0;
        friend bool operator==(const RekeyResult &, const RekeyResult &) = default;
    };
    // 03 02: 0 when the driver accepted the Break, else the system's error number.
    struct SerialBreakResult {
        std::uint32_t errorNumber = 0;
        friend bool operator==(const SerialBreakResult &, const SerialBreakResult &) = default;
    };
    // 01: a line for the session's event log, not yet cleaned (the log cleans it).
    struct Event {
        std::string text;
        friend bool operator==(const Event &, const Event &) = default;
    };
    // 03 00: serial Break is available.
    struct SerialReady {
        friend bool operator==(const SerialReady &, const SerialReady &) = default;
    };

    using Value = std::variant<RekeyCapability, RekeyResult, SerialBreakResult, Event, SSHHostKeyRequest,
                               SSHAuthenticationRequest, SSHAlgorithmWarning, SerialReady>;
    Value value;

    friend bool operator==(const HelperMessage &, const HelperMessage &) = default;

    // One frame payload. A payload that no rule takes is read as a host-key request, so it fails
    // with that request's sentence. Throws ProfileError.
    static HelperMessage decode(ByteView payload);

    // The helper's side: the message as a frame. Throws the message-too-large sentence when it
    // does not fit one frame.
    common::SecretBytes frame() const;
};

struct RepeatKeyExchange {
    static constexpr std::array<std::uint8_t, 6> frame{0x00, 0x00, 0x00, 0x02, 0x04, 0x01};
};

struct SerialBreakCommand {
    static constexpr std::array<std::uint8_t, 6> frame{0x00, 0x00, 0x00, 0x02, 0x03, 0x01};
};

} // namespace kit
