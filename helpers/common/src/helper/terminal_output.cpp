/*
 * The helper's terminal output on the loop (terminal_output.h).
 */
#include "helper/terminal_output.h"

#include "helper/helper_exit.h"
#include "helper/terminal_io.h"

#include <cassert>
#include <cerrno>
#include <poll.h>

namespace helper {

namespace {

// What the fatal line waits for a reader, whatever the output before it had.
constexpr std::chrono::milliseconds fatalLineWait{2000};

// Without a loop there is no queue to join: the line is written now, and a terminal that takes
// nothing for two seconds loses it rather than hold the helper.
void writeWithoutLoop(std::string_view text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(STDOUT_FILENO, text.data() + done, text.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            pollfd p{STDOUT_FILENO, POLLOUT, 0};
            int ready = ::poll(&p, 1, 2000);
            if (ready == 0 || (ready < 0 && errno != EINTR))
                return;
        } else {
            return;
        }
    }
}

} // namespace

TerminalOutput *TerminalOutput::live_ = nullptr;

TerminalOutput::TerminalOutput(EventLoop &loop, int fd) : loop_(loop), fd_(fd)
{
    assert(!live_ && "one terminal output at a time");
    makeNonBlocking(fd_);
    live_ = this;
}

TerminalOutput::~TerminalOutput()
{
    if (watched_)
        loop_.unwatch(fd_);
    live_ = nullptr;
}

void TerminalOutput::deliver(std::string_view bytes)
{
    queue(bytes);
    flushInLoop();
}

void TerminalOutput::show(std::string_view text)
{
    if (queue_.full())
        shownPastMark_ += text.size();
    deliver(text);
}

void TerminalOutput::queue(std::string_view bytes)
{
    if (!failed_)
        queue_.append(bytes);
}

void TerminalOutput::write()
{
    if (failed_ || queue_.flush(fd_) == 0)
        return;
    failed_ = true;
    queue_.clear();
}

void TerminalOutput::flushInLoop()
{
    write();
    if (!queue_.full())
        shownPastMark_ = 0;
    watchWhileWaiting();
    if (written_)
        written_();
}

// Watched only while bytes wait: a terminal that hung up would otherwise wake every turn.
void TerminalOutput::watchWhileWaiting()
{
    if (queue_.empty() == !watched_)
        return;
    if (watched_)
        loop_.unwatch(fd_);
    else
        loop_.watch(fd_, POLLOUT, [this](short) { flushInLoop(); });
    watched_ = !watched_;
}

bool TerminalOutput::drain(std::chrono::milliseconds bound)
{
    const auto deadline = EventLoop::Clock::now() + bound;
    for (write(); !queue_.empty() && !failed_; write()) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - EventLoop::Clock::now());
        if (left.count() <= 0)
            break;
        pollfd p{fd_, POLLOUT, 0};
        ::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 100)));
    }
    const bool whole = queue_.empty() && !failed_;
    queue_.clear();
    shownPastMark_ = 0;
    watchWhileWaiting();
    return whole;
}

void TerminalOutput::endWithFatalError(const std::string &sentence, std::chrono::milliseconds bound)
{
    drain(bound);
    queue(fatalErrorLine(sentence));
    drain(fatalLineWait);
}

void writeToTerminal(std::string_view text)
{
    if (TerminalOutput *terminal = TerminalOutput::live())
        terminal->show(text);
    else
        writeWithoutLoop(text);
}

} // namespace helper
