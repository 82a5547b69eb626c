/*
 * TerminalDimensions: a terminal size of 2-1000 columns and 2-500 rows, the opening size of the
 * terminal options. Only the checked constructor and the decoder make one, so every instance is
 * in range.
 */
#pragma once

#include "kit/base/json_coding.h"
#include "kit/records/terminal_option_names.h"

#include <cstdint>
#include <string>

namespace kit {

class TerminalDimensions {
public:
    static constexpr IntegerRange columnRange{2, 1000};
    static constexpr IntegerRange rowRange{2, 500};

    // Throws ProfileError, columns checked first.
    TerminalDimensions(std::int64_t columns, std::int64_t rows);

    std::int64_t columns() const { return columns_; }
    std::int64_t rows() const { return rows_; }

    // Both keys required; the values pass the constructor's checks.
    static TerminalDimensions fromJson(const Json &j, const std::string &path = {});
    Json toJson() const;

    friend bool operator==(const TerminalDimensions &, const TerminalDimensions &) = default;

private:
    std::int64_t columns_;
    std::int64_t rows_;
};

} // namespace kit
