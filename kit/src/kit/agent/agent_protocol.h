/*
 * AgentProtocol: the part of the SSH agent protocol the application speaks with its private
 * agent, as pure functions: the request bodies (list, remove, remove all, lock and unlock), the
 * checked reading of the agent's replies into AgentIdentity lists, the key lifetime rule, and
 * the names and contents of the guardian's confirmation requests. The socket framing is
 * app/agent/agent_socket's; every failure is a ProfileError with a sentence of agent_sentences.h.
 */
#pragma once

#include "bytes/secret_bytes.h"
#include "kit/agent/agent_identity.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

struct AgentProtocol {
    AgentProtocol() = delete;

    using ByteView = std::span<const std::uint8_t>;

    // The largest request body sent and the largest reply body accepted.
    static constexpr std::size_t maximumPacket = 1'048'576;

    // Request bodies: a message number and its fields. Wiped buffers, since a lock body carries
    // the password.
    static common::SecretBytes list();
    static common::SecretBytes removeAll();
    // Removes by the blob exactly as listed: a certificate by its certificate blob.
    static common::SecretBytes remove(const AgentIdentity &identity);
    // The password's UTF-8 bytes, 1 to 4096 of them without NUL, neither trimmed nor normalised.
    static common::SecretBytes lock(std::string_view password, bool unlock);

    // A 32-bit length followed by the bytes.
    static common::SecretBytes string(ByteView bytes);

    // The reply must be the success byte alone.
    static void requireSuccess(ByteView reply);
    // The identities answer, in the agent's order; any fault refuses the whole reply.
    static std::vector<AgentIdentity> identities(ByteView reply);

    // 1 to 86400 seconds.
    static void validateLifetime(std::int64_t seconds);

    // "confirm-", 32 lowercase hexadecimal digits, ".request".
    static bool isConfirmationRequestName(std::string_view name);
    // A request file's 1-2048 bytes of UTF-8 without NUL, through the display filter.
    static std::string confirmationDetails(std::string_view contents);
};

} // namespace kit
