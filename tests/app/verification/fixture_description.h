/*
 * What the tests of the live scenarios' fixture readers share: a description written where the
 * scenario's variable names it, and a read's outcome as one comparable text.
 */
#pragma once

#include "kit/base/json_coding.h"

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

namespace app_test {

// `document` written to where/fixture.json, which `variable` then names.
inline void describeFixture(const std::filesystem::path &where, const kit::Json &document,
                            const char *variable)
{
    std::ofstream(where / "fixture.json") << document.dump();
    ::setenv(variable, (where / "fixture.json").c_str(), 1);
}

// "port N" when `read` answers a fixture, else the sentence it threw.
template <typename Read>
std::string portOrSentence(Read read)
{
    try {
        return "port " + std::to_string(read().port);
    } catch (const std::exception &error) {
        return error.what();
    }
}

} // namespace app_test
