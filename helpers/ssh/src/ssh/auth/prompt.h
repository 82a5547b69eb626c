/*
 * What the authentication layer asks its caller: a request with a name, an instruction and up to
 * kMaxPrompts prompts with their echo flags, marked with where the texts come from and where the
 * answers go. The caller answers through Authenticator::answer() (authenticator.h), at once or
 * later; answers are secrets and stay in SecretBytes.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ssh/base/bytes.h"

namespace ssh {

enum class PromptKind : uint8_t { Passphrase, Password, KeyboardInteractive };

inline constexpr size_t kMaxPrompts = 16;

struct Prompt {
    std::string text;
    bool echo = false; // the typed answer may be shown
};

struct PromptRequest {
    PromptKind kind{};
    bool from_server = false; // name, instruction and prompts are the server's (already sanitised)
    bool to_server = false; // the answers are sent to the server; a passphrase stays here
    std::string name, instruction;
    std::vector<Prompt> prompts;
};

// One answer per prompt, or nullopt when the user cancelled.
using PromptAnswers = std::optional<std::vector<SecretBytes>>;

} // namespace ssh
