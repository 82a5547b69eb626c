/*
 * The helper's terminal output on the loop (terminal_output.h).
 */
#include "helper/terminal_output.h"

#include "helper/terminal_io.h"

#include <poll.h>

#include <stdexcept>

namespace helper {

namespace {

// The one that lives now, which writeToTerminal queues on: a process has one terminal.
TerminalOutput *living = nullptr;

// Without a loop there is no queue to join: the text is written now through a queue of its
// own, waiting for the terminal as long as it takes, until a write fails (nobody reads it).
void writeWithoutLoop(std::string_view text)
{
    OutputQueue pending;
    pending.append(text);
    while (pending.flush(STDOUT_FILENO) == 0 && !pending.empty()) {
        pollfd p{STDOUT_FILENO, POLLOUT, 0};
        ::poll(&p, 1, -1);
    }
}

} // namespace

TerminalOutput::TerminalOutput(EventLoop &loop, int fd) : loop_(loop), fd_(fd)
{
    if (living)
        throw std::logic_error("A helper has one terminal output at a time.");
    makeNonBlocking(fd_);
    living = this;
}

TerminalOutput::~TerminalOutput() { living = nullptr; }

Registration TerminalOutput::onWritten(std::function<void()> handler)
{
    const std::uint64_t id = nextWritten_++;
    written_.add({}, id, std::move(handler));
    return Registration(*this, id);
}

void TerminalOutput::release(std::uint64_t id) noexcept { written_.remove(id); }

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
    written_.call({});
}

// Watched only while bytes wait: a terminal that hung up would otherwise wake every turn.
void TerminalOutput::watchWhileWaiting()
{
    if (queue_.empty() == !watched_.holds())
        return;
    if (watched_.holds())
        watched_.reset();
    else
        watched_ = loop_.watch(fd_, POLLOUT, [this](short) { flushInLoop(); });
}

void TerminalOutput::drain()
{
    flushInLoop();
    loop_.runUntil([this] { return queue_.empty(); });
}

void writeToTerminal(std::string_view text)
{
    if (living)
        living->show(text);
    else
        writeWithoutLoop(text);
}

} // namespace helper
