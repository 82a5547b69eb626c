/*
 * The helper's terminal output on the loop (terminal_output.h).
 */
#include "helper/terminal_output.h"

#include "helper/terminal_io.h"

#include <poll.h>
#include <termios.h>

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

// Each CR LF as the LF alone, for a terminal that puts the CR before it.
std::string withoutReturns(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); i++)
        if (text[i] != '\r' || i + 1 == text.size() || text[i + 1] != '\n')
            out += text[i];
    return out;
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
    if (!bytes.empty())
        atLineStart_ = false;
    queue(bytes);
    flushInLoop();
}

void TerminalOutput::show(std::string_view text)
{
    if (text.empty())
        return;
    std::string converted;
    if (addsReturn_)
        text = converted = withoutReturns(text);
    if (queue_.full())
        shownPastMark_ += text.size();
    queue(text);
    atLineStart_ = text.back() == '\n';
    flushInLoop();
}

void TerminalOutput::showLine(std::string_view line)
{
    show(std::string(atLineStart_ ? "" : "\r\n") + std::string(line) + "\r\n");
}

void TerminalOutput::modesChanged()
{
    termios modes{};
    addsReturn_ = ::tcgetattr(fd_, &modes) == 0 && (modes.c_oflag & OPOST) && (modes.c_oflag & ONLCR);
}

void TerminalOutput::dropSince(const Mark &mark)
{
    const std::uint64_t before = queue_.position();
    queue_.dropFrom(mark.position);
    if (queue_.position() == before)
        return; // all of it written already
    // Cut at the mark, or after the line the terminal is taking.
    atLineStart_ = queue_.position() == mark.position ? mark.atLineStart : true;
    if (!queue_.full())
        shownPastMark_ = 0;
    watchWhileWaiting();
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

void writeLineToTerminal(std::string_view line)
{
    if (living)
        living->showLine(line);
    else
        writeWithoutLoop("\r\n" + std::string(line) + "\r\n");
}

} // namespace helper
