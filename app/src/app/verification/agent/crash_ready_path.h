/*
 * The rule for the ready path the outside driver gives the "agent-crash" self-test: the scenario
 * writes a key, a public key and the ready file into the path's folder, so the folder must be
 * one of the driver's crash fixture folders, spelled plainly, and private to this user.
 */
#pragma once

#include <string_view>

namespace app::verification {

// The path has plain components under the temporary root (private_path.h), and its folder lies
// directly in that root, is named with the crash fixture prefix and more, and is a private data
// folder (or missing).
bool acceptedCrashReadyPath(std::string_view path);

} // namespace app::verification
