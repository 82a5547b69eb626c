/*
 * SSHAlgorithmWarning: the helper's notice that the negotiation chose an algorithm below the
 * warning threshold, or a weak cached host key (02 05), and the continue-or-cancel reply (02 06).
 * The helper side writes the warning with frame().
 */
#pragma once

#include "kit/channel/ssh_dialog_items.h"
#include "kit/channel/ssh_wire.h"

#include <cstdint>
#include <vector>

namespace kit {

struct SSHAlgorithmWarning {
    enum class Kind : std::uint8_t {
        weakAlgorithm = 0,
        weakCachedHostKey = 1,
    };

    std::uint32_t id = 0;
    bool isJumpHost = false;
    Kind kind = Kind::weakAlgorithm;
    std::vector<SSHDialogItem> items;

    friend bool operator==(const SSHAlgorithmWarning &, const SSHAlgorithmWarning &) = default;

    // The whole payload; every failure throws the structured-request sentence.
    static SSHAlgorithmWarning decode(ByteView payload);

    // The decision frame for this warning's id: 1 to continue, 0 to cancel.
    common::SecretBytes response(bool proceed) const;

    // The helper's side: this warning as a frame.
    common::SecretBytes frame() const;
};

} // namespace kit
