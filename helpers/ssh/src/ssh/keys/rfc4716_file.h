/*
 * The SSH public-key file of RFC 4716: "---- BEGIN SSH2 PUBLIC KEY ----", header lines (a line
 * ending in a backslash continues on the next), the base64 body and "---- END SSH2 PUBLIC KEY
 * ----", every line at most 72 bytes. Of the headers only Comment is kept. It is written quoted,
 * a backslash making the next byte literal, so every one-line comment reads back byte for byte;
 * the writer also escapes what could make a line look like a header or a frame line to readers
 * that skip headers without parsing them. Used by the key generator program.
 */
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ssh/keys/public_key_line.h"

namespace ssh {

// True when the text's first line that is not empty is the BEGIN line.
bool isRfc4716File(std::string_view text);

// nullopt when the frame, a header or the body is malformed, or the body is not a public key.
std::optional<PublicKeyText> parseRfc4716File(std::string_view text);

// The whole file, ending in a line feed; nullopt when the comment is not one line.
std::optional<std::string> rfc4716File(const PublicKeyText &key);

} // namespace ssh
