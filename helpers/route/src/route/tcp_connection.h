/*
 * Opening TCP connections for the helpers: name lookup, a non-blocking connect that waits in the
 * event loop (so SIGHUP still ends the helper), the socket options the session asks for, and
 * HandshakeStream, the small blocking-style reader and writer that proxy negotiations use before
 * a backend takes the socket over, whose end withdraws a question asked in the middle of one.
 */
#pragma once

#include "helper/command_line.h"
#include "helper/event_client.h"
#include "helper/event_loop.h"

#include <exception>
#include <string>
#include <string_view>

namespace route {

struct ConnectTarget {
    std::string host;
    int port = 0;
    helper::Family family = helper::Family::any;
    bool noDelay = true;
    bool keepalives = false;
};

// A connected, non-blocking, close-on-exec socket, what the peer sent already unread in it. Throws
// FatalError naming the failure, after a terminal line naming the host and port that could not be
// reached; a connection the peer reset before sending anything was reached, and gets no such line.
int connectTcp(helper::EventLoop &loop, const ConnectTarget &target);

// The system's sentence for a socket error, "Network error: " first.
std::string networkError(int error);

class HandshakeStream {
public:
    HandshakeStream(helper::EventLoop &loop, int fd) : loop_(loop), fd_(fd) {}

    void write(std::string_view bytes);
    // Exactly `count` bytes.
    std::string read(std::size_t count);
    // Up to and including `terminator`; refuses a reply longer than `limit`.
    std::string readUntil(std::string_view terminator, std::size_t limit);
    // Bytes that arrived after what was read: the first bytes of the session itself.
    std::string takeRest();

    // While a question waits on the user mid-negotiation, the stream is read in the loop as bytes
    // arrive, so that the proxy's end withdraws the question (EventClient) with its failure. A
    // proxy answers only what it was sent: bytes it sends meanwhile end it as its close does.
    class EndWatch final : public helper::QuestionWithdrawal {
    public:
        // Throws FatalError when bytes the proxy sent unasked already wait: none is asked then.
        EndWatch(helper::EventClient &events, HandshakeStream &stream);
        EndWatch(const EndWatch &) = delete;
        EndWatch &operator=(const EndWatch &) = delete;
        void throwIfEnded() override;

    private:
        void take();

        HandshakeStream &stream_;
        std::exception_ptr end_;
        helper::Registration withdrawal_;
        helper::Registration watch_; // last: undone first
    };

private:
    // One receive into the buffer; false when nothing has arrived. Throws at the proxy's end.
    bool receive();
    void fill();
    void waitFor(short events);

    helper::EventLoop &loop_;
    int fd_;
    std::string buffer_;
};

} // namespace route
