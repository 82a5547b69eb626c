/*
 * SSHDialogItem: one line of the details a helper sends with a host-key request or an algorithm
 * warning, and the item list that both carry: a 32-bit count of 1-64, then per item a kind byte
 * and a text. Read with SSHWireReader and written with SSHWireWriter (ssh_wire.h).
 */
#pragma once

#include "kit/channel/ssh_wire.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kit {

struct SSHDialogItem {
    enum class Kind : std::uint8_t {
        paragraph = 0,
        display = 1,
        warning = 2,
        informationName = 3,
        informationValue = 4,
        informationBlob = 5,
    };

    Kind kind = Kind::paragraph;
    std::string text;

    friend bool operator==(const SSHDialogItem &, const SSHDialogItem &) = default;
};

inline constexpr std::uint32_t maximumSSHDialogItems = 64;
inline constexpr std::size_t maximumSSHDialogItemText = 32768;

// Reads the list at the reader's position; each text is passed through safeSSHDisplayText. Every
// failure throws the structured-request sentence.
std::vector<SSHDialogItem> decodeSSHDialogItems(SSHWireReader &reader);
void encodeSSHDialogItems(SSHWireWriter &writer, const std::vector<SSHDialogItem> &items);

} // namespace kit
