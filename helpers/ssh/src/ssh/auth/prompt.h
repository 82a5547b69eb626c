/*
 * What the authentication layer asks its caller: a request with a name, an instruction and up to
 * maxPrompts prompts with their echo flags, marked with where the texts come from and where the
 * answers go. The caller answers through Authenticator::answer() (authenticator.h), at once or
 * later; answers are secrets and stay in SecretBytes.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ssh/base/bytes.h"

namespace ssh {

enum class PromptKind : uint8_t { passphrase, password, keyboardInteractive };

inline constexpr size_t maxPrompts = 16;

struct Prompt {
    std::string text;
    bool echo = false; // the typed answer may be shown
};

struct PromptRequest {
    PromptKind kind{};
    bool fromServer = false; // name, instruction and prompts are the server's (already sanitised)
    bool toServer = false; // the answers are sent to the server; a passphrase stays here
    std::string name, instruction;
    std::vector<Prompt> prompts;
};

// One answer per prompt, or nullopt when the user cancelled.
using PromptAnswers = std::optional<std::vector<SecretBytes>>;

} // namespace ssh
