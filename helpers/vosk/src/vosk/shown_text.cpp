/*
 * Server text made safe to show (shown_text.h).
 */
#include "vosk/shown_text.h"

#include "helper/helper_exit.h"

#include "ssh/base/sanitise.h"

namespace vosk {

namespace {

// Room for a sentence naming two paths of the longest kind.
constexpr std::size_t kMaxShownText = 16384;

} // namespace

std::string shownText(std::string_view text) { return ssh::sanitisePeerText(text, kMaxShownText); }

int withShownFailures(const std::function<int()> &body)
{
    try {
        return body();
    } catch (const helper::FatalError &error) {
        throw helper::FatalError(shownText(error.what()));
    }
}

} // namespace vosk
