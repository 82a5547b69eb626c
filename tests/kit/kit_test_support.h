/*
 * Shared helpers of the kit tests: catching the ProfileError sentence a call throws, and parsing
 * JSON literals written in the tests.
 */
#pragma once

#include "kit/json_coding.h"
#include "kit/profile_error.h"

#include <functional>
#include <string>

namespace kit_test {

// The sentence of the ProfileError that `f` throws, or "(no error)" when it returns normally.
inline std::string profileErrorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const kit::ProfileError &e) {
        return e.message();
    }
    return "(no error)";
}

inline kit::Json json(const char *text)
{
    return kit::Json::parse(text);
}

} // namespace kit_test
