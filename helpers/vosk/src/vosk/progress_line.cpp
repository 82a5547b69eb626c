/*
 * Progress on the terminal (progress_line.h).
 */
#include "vosk/progress_line.h"

#include "helper/terminal_output.h"
#include "vosk/shown_text.h"

#include <algorithm>

namespace vosk {

ProgressLine::ProgressLine(const std::string &name, std::uint64_t size) : name_(shownText(name)), size_(size)
{
    update(0);
}

ProgressLine::~ProgressLine()
{
    if (!finished_ && bytes_ != shownBytes_)
        show(std::min(percentOf(bytes_), 99), bytes_, "");
}

int ProgressLine::percentOf(std::uint64_t bytes) const
{
    return size_ == 0 ? 0 : static_cast<int>(std::min<std::uint64_t>(bytes, size_) * 100 / size_);
}

void ProgressLine::update(std::uint64_t bytes)
{
    bytes_ = bytes;
    if (const int percent = percentOf(bytes); percent != shown_ && percent < 100)
        show(percent, bytes, "");
}

void ProgressLine::finish(std::uint64_t bytes)
{
    finished_ = true;
    show(100, bytes, "\r\n");
}

void ProgressLine::show(int percent, std::uint64_t bytes, const char *end)
{
    shown_ = percent;
    shownBytes_ = bytes;
    helper::writeToTerminal("\r" + name_ + "  " + std::to_string(percent) + "%  " + std::to_string(bytes) +
                            " bytes" + end);
}

} // namespace vosk
