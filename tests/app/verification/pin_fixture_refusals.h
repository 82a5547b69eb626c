/*
 * What every order scenario's fixture reader must refuse with its own two sentences: a path
 * outside the fixture folders (missing), and a key outside the fixture's folder (not private);
 * a member missing is left to the decoder's error. The variable is unset again afterwards.
 */
#pragma once

#include "../../kit/kit_test_support.h"

#include "app/verification/core/fixture_constants.h"
#include "app/verification/core/pinned_fixture.h"

#include "kit/base/json_coding.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace app::verification::test {

// `read` answers a PinFixture for the description the fixture variable names, or throws.
template <class Read>
void expectOwnFixtureRefusals(Read read, std::string_view missing, std::string_view notPrivate)
{
    const kit_test::TemporaryFolder folder{kHostKeysFixturePrefix};
    const std::filesystem::path file = folder / "fixture.json";
    const auto describe = [&file](const std::string &key, const char *without = nullptr) {
        kit::Json document = {{"port", 2222}, {"privateKeyPath", key}, {"fingerprint", "SHA256:abc"}};
        if (without)
            document.erase(without);
        std::ofstream(file) << document.dump();
    };
    // The key read from the file the variable names, or the refusal.
    const auto outcome = [&read](const std::string &named) -> std::string {
        ::setenv(pinFixtureVariable, named.c_str(), 1);
        try {
            return read().privateKeyPath;
        } catch (const std::exception &error) {
            return error.what();
        }
    };
    const std::string key = (folder / "user").string();
    describe(key);
    EXPECT_EQ(outcome(file), key);
    EXPECT_EQ(outcome(file.string() + "\n"), missing);
    EXPECT_EQ(outcome("/tmp/fixture.json"), missing);
    describe("/etc/key");
    EXPECT_EQ(outcome(file), notPrivate);
    // A member missing is the decoder's error, not the path's.
    describe(key, "fingerprint");
    const std::string undecoded = outcome(file);
    EXPECT_NE(undecoded.find("fingerprint"), std::string::npos) << undecoded;
    ::unsetenv(pinFixtureVariable);
}

} // namespace app::verification::test
