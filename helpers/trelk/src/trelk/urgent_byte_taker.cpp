/*
 * Urgent bytes taken in the signal handler (urgent_byte_taker.h).
 */
#include "trelk/urgent_byte_taker.h"

#include "helper/helper_exit.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace trelk {

namespace {

// What the handler works on; -1 while no taker is installed.
std::atomic<int> takenFrom{-1};
std::atomic<int> handedTo{-1};

void takeOnSignal(int)
{
    int saved = errno;
    unsigned char byte;
    int socket = takenFrom.load();
    if (socket >= 0 && ::recv(socket, &byte, 1, MSG_OOB) == 1)
        (void)!::write(handedTo.load(), &byte, 1);
    errno = saved;
}

} // namespace

UrgentByteTaker::UrgentByteTaker(helper::EventLoop &loop, int socket,
                                 std::function<void(unsigned char)> urgent)
    : loop_(loop), socket_(socket), urgent_(std::move(urgent))
{
    if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0)
        throw helper::FatalError("Unable to create the urgent data pipe.");
    takenFrom = socket_;
    handedTo = pipe_[1];
    struct sigaction sa {};
    sa.sa_handler = takeOnSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGURG, &sa, &previous_);
    // The kernel signals the socket's owner only.
    ::fcntl(socket_, F_SETOWN, ::getpid());
    watched_ = loop_.watch(pipe_[0], POLLIN, [this](short) { drain(); });
}

UrgentByteTaker::~UrgentByteTaker()
{
    sigaction(SIGURG, &previous_, nullptr);
    takenFrom = -1;
    handedTo = -1;
    ::close(pipe_[0]);
    ::close(pipe_[1]);
}

void UrgentByteTaker::takeWaiting()
{
    unsigned char byte;
    if (::recv(socket_, &byte, 1, MSG_OOB) == 1)
        urgent_(byte);
}

void UrgentByteTaker::drain()
{
    unsigned char bytes[64];
    ssize_t n;
    while ((n = ::read(pipe_[0], bytes, sizeof bytes)) > 0)
        for (ssize_t i = 0; i < n; i++)
            urgent_(bytes[i]);
}

} // namespace trelk
