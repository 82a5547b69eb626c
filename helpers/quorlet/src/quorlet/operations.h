/*
 * The five actions of a request: generate, convert, export the public key, the public line and
 * the fingerprint line. A private key goes only to the -o file, through the one private-file
 * writer (0600, synced, renamed over the destination, which a failure leaves untouched; a link
 * there is replaced, never followed); public text goes to the -o file or standard output.
 */
#pragma once

#include <string>

#include "quorlet/command_line.h"
#include "quorlet/standard_input.h"

namespace quorlet {

// The text for standard output (empty when the result went to a file). standardInput is the read
// input when the request reads it, else null. Throws Failure.
std::string runRequest(const Request &request, StandardInput *standardInput);

// The key tool's rule: at most 1024 UTF-8 bytes, well-formed, no character of category Cc or Cf.
bool isAcceptableComment(std::string_view comment);

} // namespace quorlet
