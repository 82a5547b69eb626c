/*
 * The application's side of a confirmation request, as the guardian tests play it: finding the
 * request file in the agent folder and putting a reply in place.
 */
#pragma once

#include <sys/types.h>

#include <string>

#include "guardian_process.h"

namespace guardian_test {

// The name of the one request file in the folder once it is there; empty after the patience.
std::string waitForRequest(const AgentFolder &folder);

// The reply file's name that belongs to a request file's name.
std::string replyName(const std::string &request);

// A reply put in place in one step, as the application does: written privately, then moved in.
void placeReply(const AgentFolder &folder, const std::string &request, const std::string &bytes,
                mode_t mode = 0600);

} // namespace guardian_test
