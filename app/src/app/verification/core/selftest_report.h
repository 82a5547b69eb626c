/*
 * SelftestReport: the one report of a self-test run. Its check prints "PASS " or "FAIL " and
 * the sentence as one line, counts failures only, and in the default self-test first writes the
 * trace line to standard error while APP_VERIFY_TRACE is exactly "1" (read again at every
 * check). The run's last line and exit status follow from the count alone.
 */
#pragma once

#include "app/verification/core/check.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace app::verification {

// "VERIFY TRACE <time> <sentence>" when `setting` (APP_VERIFY_TRACE) is exactly "1", else none.
std::optional<std::string> traceLine(const std::optional<std::string> &setting, std::string_view time,
                                     std::string_view sentence);

class SelftestReport {
public:
    // Where the report writes and what it reads; the defaults are the process's streams, its
    // environment and the UTC clock to the whole second.
    struct Output {
        std::function<void(std::string_view line)> result;
        std::function<void(std::string_view line)> trace;
        std::function<std::optional<std::string>()> traceSetting;
        std::function<std::string()> now;
    };
    static Output standardOutput();
    // The same lines without a trace, whatever APP_VERIFY_TRACE holds: a family's own suite.
    static Output untracedOutput();

    explicit SelftestReport(Output output = standardOutput());

    void check(bool passed, const std::string &sentence);
    // A Check bound to this report, for check groups; the report must outlive it.
    Check checker();

    std::int64_t failures() const { return failures_; }
    // 0 when nothing failed, else 1 (never the count).
    int exitStatus() const { return failures_ == 0 ? 0 : 1; }
    // Prints "SELFTEST PASS" or "SELFTEST FAIL".
    void printLastLine() const;

private:
    Output output_;
    std::int64_t failures_ = 0;
};

} // namespace app::verification
