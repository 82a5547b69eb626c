/*
 * What a scenario's mode reader gives for one APP_SNAPSHOT_SUITE value, the variable unset again
 * afterwards so no other test sees it.
 */
#pragma once

#include <cstdlib>

namespace app::verification::test {

// `read()` with APP_SNAPSHOT_SUITE set to `value` (nullptr: unset).
template <class Read>
auto modesForSuiteValue(const char *value, Read read)
{
    if (value)
        ::setenv("APP_SNAPSHOT_SUITE", value, 1);
    else
        ::unsetenv("APP_SNAPSHOT_SUITE");
    const auto modes = read();
    ::unsetenv("APP_SNAPSHOT_SUITE");
    return modes;
}

} // namespace app::verification::test
