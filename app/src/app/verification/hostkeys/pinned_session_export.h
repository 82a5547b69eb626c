/*
 * One saved SSH session written as the Windows registry export that the session import reads,
 * so that the pinned host-key scenario can take its pinned session through that import: the
 * section "Pinned%20server", six string values in name order, then four dwords. Rendered through
 * core's registryExport; no file is written here.
 */
#pragma once

#include "kit/records/connection_profile.h"

#include <string>
#include <string_view>

namespace app::verification {

// The session key every pinned export uses, whatever the profile's own name.
inline constexpr std::string_view pinnedSessionKey = "Pinned%20server";
inline constexpr char multiLineValue[] = "Pinned registry export needs single-line values";

// The export's UTF-8 bytes, ending with the "NoPTY" line and its line feed so that further
// sections may follow. The pins' line feeds become commas. A CR or LF left in any value would
// start a line of its own in the export, so such a profile throws ProfileError(multiLineValue).
std::string windowsPinnedRegistry(const kit::ConnectionProfile &profile);

} // namespace app::verification
