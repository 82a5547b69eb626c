/*
 * The line reader of the text key formats (QKF, RFC 4716): lines end in LF, a CR before it is
 * dropped, and the last line may lack its LF. Views into the caller's text.
 */
#pragma once

#include <string_view>

namespace ssh {

class TextLines {
 public:
  explicit TextLines(std::string_view text) : rest_(text) {}

  bool next(std::string_view &line) {
    if (rest_.empty()) return false;
    size_t end = rest_.find('\n');
    line = rest_.substr(0, end);
    rest_ = end == std::string_view::npos ? std::string_view() : rest_.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return true;
  }
  // The next line that is not empty; false when only empty lines are left.
  bool next_filled(std::string_view &line) {
    while (next(line))
      if (!line.empty()) return true;
    return false;
  }

 private:
  std::string_view rest_;
};

}  // namespace ssh
