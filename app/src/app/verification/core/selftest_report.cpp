/*
 * A self-test's report (selftest_report.h).
 */
#include "app/verification/core/selftest_report.h"

#include "app/verification/core/run_output.h"

#include "kit/base/iso8601_date.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>

namespace app::verification {

namespace {

// Straight to the descriptor, unbuffered, in one write.
void writeTrace(std::string_view line)
{
    std::string whole(line);
    whole += '\n';
    const ssize_t ignored = ::write(STDERR_FILENO, whole.data(), whole.size());
    (void)ignored;
}

std::optional<std::string> traceVariable()
{
    const char *value = std::getenv("APP_VERIFY_TRACE");
    return value ? std::optional<std::string>(value) : std::nullopt;
}

std::string currentTime() { return kit::iso8601Text(std::chrono::system_clock::now()); }

} // namespace

std::optional<std::string> traceLine(const std::optional<std::string> &setting, std::string_view time,
                                     std::string_view sentence)
{
    if (setting != "1")
        return std::nullopt;
    std::string line = "VERIFY TRACE ";
    line += time;
    line += ' ';
    line += sentence;
    return line;
}

SelftestReport::Output SelftestReport::standardOutput()
{
    return {printLine, writeTrace, traceVariable, currentTime};
}

SelftestReport::Output SelftestReport::untracedOutput()
{
    return {printLine, writeTrace, [] { return std::optional<std::string>(); }, currentTime};
}

SelftestReport::SelftestReport(Output output) : output_(std::move(output)) {}

void SelftestReport::check(bool passed, const std::string &sentence)
{
    if (const auto line = traceLine(output_.traceSetting(), output_.now(), sentence))
        output_.trace(*line);
    output_.result((passed ? "PASS " : "FAIL ") + sentence);
    if (!passed)
        ++failures_;
}

Check SelftestReport::checker()
{
    return [this](bool passed, const std::string &sentence) { check(passed, sentence); };
}

void SelftestReport::printLastLine() const
{
    output_.result(failures_ == 0 ? "SELFTEST PASS" : "SELFTEST FAIL");
}

} // namespace app::verification
