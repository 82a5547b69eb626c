/*
 * Error values in report lines (error_value.h).
 */
#include "app/verification/core/error_value.h"

#include "app/verification/core/fixture_file.h"
#include "app/verification/core/report_text.h"
#include "app/verification/core/run_output.h"

#include "kit/base/json_coding.h"
#include "kit/base/profile_error.h"

#include <new>
#include <stdexcept>
#include <system_error>

namespace app::verification {

namespace {

template <typename Error>
bool is(const std::exception &error)
{
    return dynamic_cast<const Error *>(&error) != nullptr;
}

// The most derived listed type first: each later row would also match the earlier ones' errors.
std::string_view typeName(const std::exception &error)
{
    if (is<kit::ProfileError>(error))
        return "ProfileError";
    if (is<kit::DecodingError>(error))
        return "DecodingError";
    if (is<FixtureFileError>(error))
        return "FixtureFileError";
    if (is<std::system_error>(error))
        return "SystemError";
    if (is<std::runtime_error>(error))
        return "RuntimeError";
    if (is<std::invalid_argument>(error))
        return "InvalidArgument";
    if (is<std::out_of_range>(error))
        return "OutOfRange";
    if (is<std::logic_error>(error))
        return "LogicError";
    if (is<std::bad_alloc>(error))
        return "OutOfMemory";
    return "Error";
}

} // namespace

std::string errorValueText(const std::exception &error)
{
    const auto *ours = dynamic_cast<const kit::ProfileError *>(&error);
    const std::string message = ours ? ours->message() : std::string(error.what());
    return std::string(typeName(error)) + "(message: " + quotedText(message) + ")";
}

void endSnapshotFailed(const std::exception &error)
{
    printLine("SNAPSHOT failed: " + errorValueText(error));
    endRun(1);
}

} // namespace app::verification
