/*
 * One trelk connection (trelk_session.h).
 */
#include "trelk/trelk_session.h"

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <unistd.h>

namespace trelk {

namespace {

bool effective(route::LineMode mode, bool automatic)
{
    return mode == route::LineMode::forceOn || (mode == route::LineMode::automatic && automatic);
}

} // namespace

TrelkSession::TrelkSession(helper::EventLoop &loop, helper::TerminalOutput &terminal,
                           const route::SessionSettings &settings)
    : loop_(loop), terminal_(terminal), settings_(settings),
      discipline_([this](std::string_view bytes) { backend_->send(bytes); },
                  [this](std::string_view bytes) { deliver(bytes); })
{
}

int TrelkSession::run()
{
    // Heard from the start: a backend reads the size as it sets up (the SSH pty request, Telnet's
    // NAWS), and a change after that read, while it still sets up, would be lost.
    resized_ = loop_.onSignal(SIGWINCH, [this] { backend_->resize(helper::windowSize()); });
    backend_->start();
    written_ = terminal_.onWritten([this] { outputWritten(); });
    lineModesChanged();
    input_ = loop_.watch(STDIN_FILENO, POLLIN, [this](short) { readInput(); });
    // A stop of the loop (a signal, the terminal gone) throws HelperExit out of this wait.
    loop_.runUntil([this] { return finished_; });
    return endStatus_;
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
        input_.reset(); // piped input ended; the connection goes on
    } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
        // The terminal is gone: nobody is left to talk to.
        input_.reset();
        loop_.stop(1);
    }
}

void TrelkSession::backendWritable()
{
    if (backend_->acceptsInput())
        loop_.setEvents(STDIN_FILENO, POLLIN);
}

void TrelkSession::outputWritten()
{
    if (terminal_.failed()) {
        loop_.stop(1); // the terminal cannot take output any more
        return;
    }
    if (!terminal_.full())
        backend_->resumeReading();
    if (ending_ && terminal_.empty())
        finished_ = true;
}

// No deadline: a terminal read late still gets everything the peer sent, and one that has gone
// ends the loop through its failed write or its hang-up.
void TrelkSession::ended(int status)
{
    ending_ = true;
    endStatus_ = status;
    outputWritten();
}

} // namespace trelk
