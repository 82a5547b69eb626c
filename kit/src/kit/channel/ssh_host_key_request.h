/*
 * SSHHostKeyRequest: the helper's question whether to trust a server's host key (02 01 for the
 * destination, 02 07 for the jump host), its decoding with every limit, and the decision reply
 * (02 02) that the application sends back. The helper side writes the request with frame().
 */
#pragma once

#include "kit/channel/ssh_dialog_items.h"
#include "kit/channel/ssh_wire.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kit {

enum class SSHHostKeyDecision : std::uint8_t {
    cancel = 0,
    connectOnce = 1,
    trustAndConnect = 2,
};

struct SSHHostKeyRequest {
    using Item = SSHDialogItem;

    static constexpr std::size_t maximumHostBytes = 1024;
    static constexpr std::size_t maximumAlgorithmBytes = 128;

    std::uint32_t id = 0;
    bool isJumpHost = false;
    std::string host;
    std::uint16_t port = 0;
    std::string algorithm;
    std::vector<Item> items;

    friend bool operator==(const SSHHostKeyRequest &, const SSHHostKeyRequest &) = default;

    // True when an item warns: the server's key differs from the one on record.
    bool isChangedKey() const;

    // The whole payload, class and type bytes included. Throws ProfileError with the structured
    // or the host-key sentence.
    static SSHHostKeyRequest decode(ByteView payload);

    // The decision frame for this request's id.
    common::SecretBytes response(SSHHostKeyDecision decision) const;

    // The helper's side: this request as a frame.
    common::SecretBytes frame() const;
};

} // namespace kit
