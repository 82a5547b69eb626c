/*
 * The "named-lifetime" self-test, run twice by the driver with one lifetime file: the seed run
 * fills the process-wide named clipboard "Lifetime target" and exports a profile that names it;
 * the fresh check run finds the name in that archive but no contents, there or in its bank.
 * The pieces a unit test can judge on their own are declared here.
 */
#pragma once

#include "kit/records/named_clipboard_bank.h"

#include <filesystem>
#include <string_view>

namespace app::verification {

// The lifetime file named by APP_NAMED_LIFETIME_FILE's `value`: under the named-lifetime fixture
// prefix, plainly spelt, in a folder private to this user. Throws ProfileError "Missing private
// named lifetime archive" for a missing value and every other refusal.
std::filesystem::path namedLifetimeFile(const char *value);

// The check run's judgement of the archive bytes and the fresh bank: the first profile's
// Control+Shift mode named "Lifetime target", no contents in the text, none in the bank.
// Throws ProfileError "Named contents survived app exit or target metadata was lost", or the
// archive's own decoding error.
void checkNamedLifetime(std::string_view archive, const kit::NamedClipboardBank &bank);

} // namespace app::verification
