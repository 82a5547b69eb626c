/*
 * The mode flags of the snapshot targets that several keys reach with the same arguments: each
 * such target reads APP_SNAPSHOT_SUITE again and derives its flags from the value by the rules
 * tabled here, so a flag can only be the one its key selects.
 */
#pragma once

#include <string_view>

namespace app::verification {

// Whether `flag` of `target` (a target name of the snapshot table) is set for `value`, the
// variable's text (empty when absent). A target or flag the table does not name is a bug and
// throws std::logic_error.
bool snapshotModeFlag(std::string_view target, std::string_view flag, std::string_view value);

} // namespace app::verification
