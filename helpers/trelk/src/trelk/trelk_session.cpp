/*
 * One trelk connection (trelk_session.h).
 */
#include "trelk/trelk_session.h"

#include "helper/helper_exit.h"

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <unistd.h>

namespace trelk {

namespace {

// Shown lines have no window that holds them back as received data has: this many bytes of
// them may join a full queue (a line now and then while much output waits), and past that their
// sources stop reading until the terminal drains.
constexpr std::size_t shownAllowance = 64 * 1024;

bool effective(route::LineMode mode, bool automatic)
{
    return mode == route::LineMode::forceOn || (mode == route::LineMode::automatic && automatic);
}

} // namespace

TrelkSession::TrelkSession(helper::EventLoop &loop, helper::EventClient &events,
                           const route::SessionSettings &settings)
    : loop_(loop), events_(events), settings_(settings),
      discipline_([this](std::string_view bytes) { backend_->send(bytes); },
                  [this](std::string_view bytes) { deliver(bytes); })
{
}

TrelkSession::~TrelkSession()
{
    events_.showThrough(nullptr);
    loop_.unwatch(STDIN_FILENO);
    loop_.unwatch(STDOUT_FILENO);
}

int TrelkSession::run()
{
    backend_->start();
    events_.showThrough(this); // the login's prompts and lines were written as they came
    lineModesChanged();
    loop_.watch(STDIN_FILENO, POLLIN, [this](short) { readInput(); });
    loop_.watch(STDOUT_FILENO, 0, [this](short) { flushOutput(); });
    loop_.onSignal(SIGWINCH, [this] { backend_->resize(helper::windowSize()); });
    updateOutputInterest();
    return loop_.run();
}

void TrelkSession::lineModesChanged()
{
    discipline_.setModes(effective(settings_.localEcho, backend_->autoEcho()),
                         effective(settings_.localEdit, backend_->autoEdit()), backend_->lineEnd());
}

void TrelkSession::readInput()
{
    char buffer[4096];
    ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n > 0) {
        discipline_.input(std::string_view(buffer, static_cast<std::size_t>(n)));
        if (!backend_->acceptsInput())
            loop_.setEvents(STDIN_FILENO, 0); // a peer that does not read must not grow our queue
    } else if (n == 0 && !::isatty(STDIN_FILENO)) {
        loop_.unwatch(STDIN_FILENO); // piped input ended; the connection goes on
    } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
        // The terminal is gone: nobody is left to talk to.
        loop_.unwatch(STDIN_FILENO);
        loop_.stop(1);
    }
}

void TrelkSession::backendWritable()
{
    if (backend_->acceptsInput())
        loop_.setEvents(STDIN_FILENO, POLLIN);
}

void TrelkSession::deliver(std::string_view bytes)
{
    output_.append(bytes);
    flushOutput();
}

void TrelkSession::show(std::string_view text)
{
    if (output_.full())
        shownPastBound_ += text.size();
    deliver(text);
}

bool TrelkSession::full() const { return shownPastBound_ >= shownAllowance; }

void TrelkSession::flushOutput()
{
    if (output_.flush(STDOUT_FILENO) != 0) {
        loop_.stop(1); // the terminal cannot take output any more
        return;
    }
    updateOutputInterest();
    if (!output_.full()) {
        shownPastBound_ = 0;
        backend_->resumeReading();
    }
    if (ending_ && output_.empty())
        loop_.stop(endStatus_);
}

void TrelkSession::updateOutputInterest() { loop_.setEvents(STDOUT_FILENO, output_.empty() ? 0 : POLLOUT); }

// No deadline: a terminal read late still gets everything the peer sent, and one that has gone
// ends the loop through its failed write or its hang-up.
void TrelkSession::ended(int status)
{
    ending_ = true;
    endStatus_ = status;
    flushOutput();
}

void TrelkSession::endWithFatalError(const std::string &sentence)
{
    output_.append(helper::fatalErrorLine(sentence));
    drainTerminal();
}

void TrelkSession::drainTerminal()
{
    auto deadline = helper::EventLoop::Clock::now() + std::chrono::seconds(2);
    while (!output_.empty() && helper::EventLoop::Clock::now() < deadline) {
        pollfd p{STDOUT_FILENO, POLLOUT, 0};
        if (::poll(&p, 1, 100) > 0 && output_.flush(STDOUT_FILENO) != 0)
            return;
    }
}

} // namespace trelk
