/*
 * Error values in report lines: our own sentence under ProfileError, every other error under the
 * nearest name of the fixed list (never a compiler's type name), its message quoted, and the
 * "SNAPSHOT failed: " line with status 1 in a child process.
 */
#include "app/verification/core/error_value.h"
#include "app/verification/core/fixture_file.h"

#include "kit/base/json_coding.h"
#include "kit/base/profile_error.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <system_error>

namespace {

using app::verification::errorValueText;

struct Unlisted : std::exception {
    const char *what() const noexcept override { return "an unlisted failure"; }
};

TEST(ErrorValue, EachErrorGetsItsListedNameAndItsMessage)
{
    const struct {
        std::function<std::unique_ptr<std::exception>()> make;
        const char *name;
    } cases[] = {
        {[] { return std::make_unique<kit::ProfileError>("Native host-key sheet missing"); }, "ProfileError"},
        {[] { return std::make_unique<kit::DecodingError>("host", "is missing"); }, "DecodingError"},
        {[] { return std::make_unique<app::verification::FixtureFileError>("not a regular file"); },
         "FixtureFileError"},
        {[] {
             return std::make_unique<std::system_error>(
                 std::make_error_code(std::errc::no_such_file_or_directory));
         },
         "SystemError"},
        {[] { return std::make_unique<std::runtime_error>("broken pipe"); }, "RuntimeError"},
        {[] { return std::make_unique<std::invalid_argument>("no digits"); }, "InvalidArgument"},
        {[] { return std::make_unique<std::out_of_range>("index 3"); }, "OutOfRange"},
        {[] { return std::make_unique<std::logic_error>("a bug"); }, "LogicError"},
        {[] { return std::make_unique<std::bad_alloc>(); }, "OutOfMemory"},
        {[] { return std::make_unique<Unlisted>(); }, "Error"},
    };
    for (const auto &c : cases) {
        const std::unique_ptr<std::exception> error = c.make();
        EXPECT_EQ(errorValueText(*error), std::string(c.name) + "(message: \"" + error->what() + "\")");
    }
    EXPECT_EQ(errorValueText(kit::ProfileError("Native host-key sheet missing")),
              R"(ProfileError(message: "Native host-key sheet missing"))");
}

TEST(ErrorValue, TheMessageIsQuotedWithItsSpecialsEscaped)
{
    EXPECT_EQ(errorValueText(kit::ProfileError("say \"no\"\nthen stop")),
              R"(ProfileError(message: "say \"no\"\nthen stop"))");
}

TEST(ErrorValue, ASnapshotFailureEndsTheRunWithItsLineAndStatusOne)
{
    // Standard output is the error stream in the child, where the death test reads it.
    EXPECT_EXIT(
        {
            ::dup2(STDERR_FILENO, STDOUT_FILENO);
            app::verification::endSnapshotFailed(kit::ProfileError("Native host-key sheet missing"));
        },
        testing::ExitedWithCode(1),
        R"(SNAPSHOT failed: ProfileError\(message: "Native host-key sheet missing"\))");
}

} // namespace
