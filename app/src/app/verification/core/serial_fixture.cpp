/*
 * The serial pseudo-terminal fixture (serial_fixture.h). The pair is made close-on-exec as it is
 * opened, not after: a child spawned from another thread between the two steps would keep it.
 */
#include "app/verification/core/serial_fixture.h"

#include "app/session/terminal_session.h"
#include "app/verification/core/require.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <climits>

namespace app::verification {

namespace {

constexpr char cannotCreate[] = "Cannot create the serial PTY fixture";
constexpr char cannotIsolate[] = "Cannot isolate the fixture descriptors from the child process";
constexpr char missingPath[] = "Missing serial fixture path";

// The pair's descriptors, closed master first when the pair goes; close errors are ignored.
class PseudoTerminalPair {
public:
    PseudoTerminalPair() = default;
    PseudoTerminalPair(const PseudoTerminalPair &) = delete;
    PseudoTerminalPair &operator=(const PseudoTerminalPair &) = delete;
    ~PseudoTerminalPair()
    {
        for (int descriptor : {master, slave})
            if (descriptor >= 0)
                ::close(descriptor);
    }

    int master = -1;
    int slave = -1;
};

bool closesOnExec(int descriptor)
{
    const int flags = ::fcntl(descriptor, F_GETFD);
    return flags != -1 && (flags & FD_CLOEXEC) != 0;
}

// Opens the pair into `pair` and answers the slave's path; throws one of the three sentences.
std::string openPair(PseudoTerminalPair &pair)
{
    pair.master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    require(pair.master >= 0 && ::grantpt(pair.master) == 0 && ::unlockpt(pair.master) == 0, cannotCreate);
    std::array<char, PATH_MAX> name{};
    require(::ptsname_r(pair.master, name.data(), name.size()) == 0 && name[0] != '\0', missingPath);
    pair.slave = ::open(name.data(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    require(pair.slave >= 0, cannotCreate);
    require(closesOnExec(pair.master) && closesOnExec(pair.slave), cannotIsolate);
    return name.data();
}

} // namespace

Task<> withSerialFixture(SerialFixtureBody body)
{
    PseudoTerminalPair pair;
    std::string device = openPair(pair);
    // Awaited by name: gcc 12 destroys temporaries of a co_await operand twice.
    Task<> running = body(std::move(device), pair.master);
    co_await running;
}

Task<bool> serialLineReady(QPointer<TerminalSession> session, BoundedWait wait)
{
    const auto canSendBreak = [session] { return session && session->nativeRequests().canSendBreak(); };
    Task<bool> waiting = waitBounded(
        wait, [session, canSendBreak] { return canSendBreak() || !session || !session->isRunning(); });
    co_await waiting;
    co_return canSendBreak();
}

Task<> sendOnSerialLine(QPointer<TerminalSession> session, int master, std::string bytes, BoundedWait wait,
                        std::string failed)
{
    Task<bool> waiting = serialLineReady(session, wait);
    const bool ready = co_await waiting;
    require(ready && ::write(master, bytes.data(), bytes.size()) == ssize_t(bytes.size()), failed);
}

std::optional<GridSize> kernelSize(const TerminalSession &session)
{
    winsize size{};
    if (session.descriptor() < 0 || ::ioctl(session.descriptor(), TIOCGWINSZ, &size) != 0)
        return std::nullopt;
    return GridSize{size.ws_col, size.ws_row};
}

} // namespace app::verification
