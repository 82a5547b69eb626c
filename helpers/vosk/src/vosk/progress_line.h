/*
 * ProgressLine: one file's progress on the terminal, rewritten in place as the percentage
 * grows, ending with "100%" and the bytes that moved once the whole file did. The size the file
 * was announced at only scales the percentage: a file may end before it (it shrank, or the server
 * announced more than it holds) or run past it. A copy that ends short of it (cancelled, or
 * failed) leaves the line at the bytes that moved. Names are shown through shownText, so a name
 * from the server cannot drive the terminal.
 */
#pragma once

#include <cstdint>
#include <string>

namespace vosk {

class ProgressLine {
public:
    ProgressLine(const std::string &name, std::uint64_t size);
    // Unfinished, the line shows the bytes that moved last, though its percentage stood still.
    ~ProgressLine();
    ProgressLine(const ProgressLine &) = delete;
    ProgressLine &operator=(const ProgressLine &) = delete;
    void update(std::uint64_t bytes);
    // The whole file moved, `bytes` long.
    void finish(std::uint64_t bytes);

private:
    int percentOf(std::uint64_t bytes) const;
    void show(int percent, std::uint64_t bytes, const char *end);

    std::string name_;
    std::uint64_t size_;
    int shown_ = -1;
    std::uint64_t bytes_ = 0; // the latest count
    std::uint64_t shownBytes_ = 0;
    bool finished_ = false;
};

} // namespace vosk
