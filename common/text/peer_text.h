/*
 * The one filter for text a peer wrote (a server's banner, disconnect reason or channel type, a
 * helper's event line, a prompt) before it is shown or logged: control characters (categories Cc
 * and Cf: escape, C1 controls, zero-width formatting, the bidirectional embeddings, overrides and
 * isolates) never pass, so what a peer writes cannot drive a terminal or reorder what the user
 * reads. Each caller picks its form: what stands for a removed character, whether the text keeps
 * its lines, and where it is cut. The unsafe-scalar test is also the one control class that
 * kit's records, the helpers and the application refuse in names, paths and lines.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace common {

// Category Cc or Cf, TAB and LF included (the bidirectional controls, U+202A-U+202E and
// U+2066-U+2069, are all Cf).
bool isUnsafeDisplayScalar(char32_t c);
// True when the text holds an unsafe scalar (an ill-formed sequence is none).
bool containsUnsafeDisplayScalar(std::string_view utf8);

struct PeerTextForm {
    // TAB and LF stay (a banner's or an instruction's lines) and CR goes; otherwise they are unsafe.
    bool lines = false;
    // What stands for an unsafe scalar; empty removes it.
    std::string_view unsafe = {};
    // What stands for each maximal ill-formed UTF-8 sequence.
    std::string_view illFormed = "\uFFFD";
    // The text is cut on a scalar boundary before it would pass either limit (counted in what it
    // becomes), and `cutMark` then ends it.
    std::size_t maxBytes = SIZE_MAX;
    std::size_t maxScalars = SIZE_MAX;
    std::string_view cutMark = {};
};

std::string cleanPeerText(std::string_view utf8, const PeerTextForm &form);

} // namespace common
