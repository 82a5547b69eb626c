/*
 * ProgressLine: one file's progress on the terminal, rewritten in place as the percentage
 * grows, ending with "100%" and the size once the whole file moved. Names are shown through
 * shownText, so a name from the server cannot drive the terminal.
 */
#pragma once

#include <cstdint>
#include <string>

namespace vosk {

class ProgressLine {
public:
    ProgressLine(const std::string &name, std::uint64_t size);
    void update(std::uint64_t bytes);
    void finish();

private:
    void show(int percent, std::uint64_t bytes, const char *end);

    std::string name_;
    std::uint64_t size_;
    int shown_ = -1;
};

} // namespace vosk
