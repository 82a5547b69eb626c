/*
 * SSHAuthenticationRequest: the helper's keyboard-interactive or password prompts (02 03), their
 * decoding with every limit, and the answers reply (02 04) that the application sends back. The
 * answers are secrets: the reply is a common::SecretBytes frame. The helper side writes the request with
 * frame() and reads the answers with ApplicationMessage (application_message.h).
 */
#pragma once

#include "kit/channel/ssh_wire.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kit {

struct SSHAuthenticationRequest {
    enum class Scope : std::uint8_t {
        destination = 0,
        proxy = 1,
        jumpHost = 2,
    };

    struct Prompt {
        std::string text;
        bool echo = false; // the typed answer may be shown

        friend bool operator==(const Prompt &, const Prompt &) = default;
    };

    static constexpr std::size_t maximumTextBytes = 32768;
    static constexpr std::uint32_t maximumPrompts = 16;
    static constexpr std::size_t maximumAnswerBytes = 4096;

    std::uint32_t id = 0;
    Scope scope = Scope::destination;
    bool toServer = false;
    bool fromServer = false;
    bool utf8 = false; // recorded only; nothing depends on it
    std::string name;
    std::string instruction;
    std::vector<Prompt> prompts;

    friend bool operator==(const SSHAuthenticationRequest &, const SSHAuthenticationRequest &) = default;

    // The whole payload, class and type bytes included. Throws ProfileError with the structured
    // or the authentication sentence.
    static SSHAuthenticationRequest decode(ByteView payload);

    // The answers frame: one answer per prompt, or nothing for a cancelled request. Each answer
    // is one line of well-formed UTF-8 of at most maximumAnswerBytes. Throws ProfileError.
    common::SecretBytes response(std::optional<std::span<const std::string>> answers) const;

    // The helper's side: this request as a frame.
    common::SecretBytes frame() const;
};

} // namespace kit
