/*
 * The title-query policy as the title-query scenarios read and set it: the terminal option
 * "Remote title queries", 0 no reply, 1 empty titles (the default), 2 the titles themselves.
 */
#pragma once

#include "kit/records/terminal_options.h"

#include <cstdint>

namespace app {
class AppModel;
}

namespace app::verification {

std::int64_t titlePolicy(const kit::TerminalOptions &options);
kit::TerminalOptions withTitlePolicy(kit::TerminalOptions options, std::int64_t policy);

// The draft's terminal options (its defaults when it has none) with the policy, written back.
void setDraftTitlePolicy(AppModel &model, std::int64_t policy);

} // namespace app::verification
