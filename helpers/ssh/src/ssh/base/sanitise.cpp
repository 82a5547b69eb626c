/*
 * Sanitising of peer text (see sanitise.h).
 */
#include "ssh/base/sanitise.h"

#include "text/peer_text.h"

namespace ssh {

// Each piece is no longer than what it replaces: no growth past the text's own size.
std::string sanitisePeerText(std::string_view text, size_t max_bytes, bool multiline)
{
    return common::cleanPeerText(
        text, {.lines = multiline, .unsafe = "?", .illFormed = "?", .maxBytes = max_bytes, .cutMark = "..."});
}

} // namespace ssh
