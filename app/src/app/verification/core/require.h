/*
 * require: how a scenario step states a fact it cannot go on without, as the one sentence its
 * failure line prints.
 */
#pragma once

#include "kit/base/profile_error.h"

#include <string>
#include <string_view>

namespace app::verification {

// Throws kit::ProfileError(failure) unless the fact holds.
inline void require(bool holds, std::string_view failure)
{
    if (!holds)
        throw kit::ProfileError(std::string(failure));
}

} // namespace app::verification
