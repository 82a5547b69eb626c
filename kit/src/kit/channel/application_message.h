/*
 * ApplicationMessage: one frame that the application sends to the helper, as the helper side
 * reads it: the host-key and algorithm-warning decisions, the authentication answers and the two
 * fixed requests (repeat key exchange, serial Break). The answers stay in common::SecretBytes. Built by the
 * request records and helper_message.h on the application's side; read by helper_channel_end.h.
 */
#pragma once

#include "kit/channel/ssh_host_key_request.h"
#include "kit/channel/ssh_wire.h"

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

namespace kit {

struct ApplicationMessage {
    struct HostKeyDecision {
        std::uint32_t id = 0;
        SSHHostKeyDecision decision = SSHHostKeyDecision::cancel;
        friend bool operator==(const HostKeyDecision &, const HostKeyDecision &) = default;
    };
    struct AlgorithmWarningDecision {
        std::uint32_t id = 0;
        bool proceed = false;
        friend bool operator==(const AlgorithmWarningDecision &, const AlgorithmWarningDecision &) = default;
    };
    struct AuthenticationAnswers {
        std::uint32_t id = 0;
        std::optional<std::vector<common::SecretBytes>> answers; // absent when the user cancelled
        friend bool operator==(const AuthenticationAnswers &, const AuthenticationAnswers &) = default;
    };
    struct RepeatKeyExchangeRequest {
        friend bool operator==(const RepeatKeyExchangeRequest &, const RepeatKeyExchangeRequest &) = default;
    };
    struct SerialBreakRequest {
        friend bool operator==(const SerialBreakRequest &, const SerialBreakRequest &) = default;
    };

    using Value = std::variant<HostKeyDecision, AlgorithmWarningDecision, AuthenticationAnswers,
                               RepeatKeyExchangeRequest, SerialBreakRequest>;
    Value value;

    friend bool operator==(const ApplicationMessage &, const ApplicationMessage &) = default;

    // One frame payload, exactly as the application builds it: a non-zero id, a known decision,
    // at most 16 one-line answers of at most 4,096 bytes, nothing left over. Anything else throws
    // ProfileError with the invalid-reply sentence.
    static ApplicationMessage decode(ByteView payload);
};

} // namespace kit
