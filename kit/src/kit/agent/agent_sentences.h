/*
 * The sentences of the private agent's protocol and socket exchange, in one table so that the
 * model, the application and their tests name the same texts. Each is thrown as a ProfileError.
 */
#pragma once

namespace kit::agent_sentences {

// Key lifetimes (agent_key_lifetime, AgentProtocol::validateLifetime).
inline constexpr const char *keyLifetime = "Choose a key lifetime of 1–86400 seconds.";

// AgentProtocol: replies, lock passwords and confirmation requests.
inline constexpr const char *invalidIdentities = "Invalid or oversized response from the Kestrune agent.";
inline constexpr const char *lockPassword =
    "Use an agent lock password of 1–4096 UTF-8 bytes without NUL characters.";
inline constexpr const char *refused =
    "The Kestrune agent refused the operation. Check its lock state or password.";
inline constexpr const char *invalidConfirmation = "Invalid agent confirmation details.";

// The application's socket exchange (app/agent/agent_socket), whatever went wrong.
inline constexpr const char *socketUnavailable =
    "The Kestrune agent socket is unavailable or returned an invalid response.";

} // namespace kit::agent_sentences
