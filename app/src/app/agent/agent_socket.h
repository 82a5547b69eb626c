/*
 * AgentSocket: one request and reply with the private agent over its Unix-domain stream socket,
 * on a connection of its own: the framed request (kit's AgentProtocol::string) written, one
 * framed reply read, under a 1 s socket time-out and a 5 s deadline. It blocks, so it is only
 * ever called from worker threads; it shares nothing, so several may run at once.
 */
#pragma once

#include "bytes/secret_bytes.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace app {

struct AgentSocket {
    AgentSocket() = delete;

    // The path is at most 103 bytes, the payload (a request body) 1 to 1048576. Returns the
    // reply body; every failure throws kit::ProfileError with the one socket sentence.
    static std::vector<std::uint8_t> request(const std::filesystem::path &socketPath,
                                             std::span<const std::uint8_t> payload);

    // The same, framing the request in `frame`, which holds only zeros (at its framed size)
    // when the call returns or throws, so a lock password never outlives the exchange.
    static std::vector<std::uint8_t> request(const std::filesystem::path &socketPath,
                                             std::span<const std::uint8_t> payload,
                                             common::SecretBytes &frame);
};

} // namespace app
