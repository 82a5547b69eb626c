/*
 * A public key as text carries it: the authorized_keys line "type base64[ comment]" (read and
 * written with the comment byte for byte), and the fingerprint line
 * "type bits SHA256:digest[ comment]". Plain keys must parse; certificate lines and types we do
 * not know travel as opaque blobs whose first string must be the line's type. The RFC 4716 form
 * is in rfc4716_file.h. Used by the key generator program.
 */
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ssh/base/bytes.h"

namespace ssh {

struct PublicKeyText {
    std::string type; // the blob's first string
    Bytes blob;
    std::string comment; // empty when there is none
};

// The public key of a blob; nullopt when the blob does not name its type or a key type we know
// does not parse.
std::optional<PublicKeyText> publicKeyText(ByteView blob, std::string comment);

// One line; the line ends (LF, CR LF) after it are dropped. Blanks before the type and between
// type and base64 are skipped; after the base64 one blank separates the comment, which is the
// rest of the line exactly. nullopt when it is not such a line.
std::optional<PublicKeyText> parsePublicLine(std::string_view text);

// "type base64", then " comment" when the comment is not empty, without a line end; nullopt
// when the comment is not one line.
std::optional<std::string> publicLine(const PublicKeyText &key);

// "type bits SHA256:digest", then " comment" when there is one. A certificate shows the size and
// digest of the key it certifies. nullopt for a type we cannot size or a comment not one line.
std::optional<std::string> fingerprintLine(const PublicKeyText &key);

} // namespace ssh
