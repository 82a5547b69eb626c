/*
 * Serial lines (serial_backend.h).
 */
#include "trelk/serial_backend.h"

#include "helper/helper_exit.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace trelk {

namespace {

constexpr std::array<std::pair<unsigned long, speed_t>, 30> speeds{{
    {50, B50},           {75, B75},           {110, B110},         {134, B134},         {150, B150},
    {200, B200},         {300, B300},         {600, B600},         {1200, B1200},       {1800, B1800},
    {2400, B2400},       {4800, B4800},       {9600, B9600},       {19200, B19200},     {38400, B38400},
    {57600, B57600},     {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
    {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000},
}};

constexpr std::array<tcflag_t, 4> characterSizes{CS5, CS6, CS7, CS8}; // 5 to 8 data bits

std::vector<std::string> splitCommas(const std::string &text)
{
    std::vector<std::string> fields(1);
    for (char c : text) {
        if (c == ',')
            fields.emplace_back();
        else
            fields.back() += c;
    }
    return fields;
}

unsigned long number(const std::string &text, const std::string &whole)
{
    unsigned long value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        throw helper::FatalError("Invalid serial line configuration \"" + whole + "\".");
    return value;
}

} // namespace

SerialFraming SerialFraming::parse(const std::string &text)
{
    auto bad = [&] { return helper::FatalError("Invalid serial line configuration \"" + text + "\"."); };
    auto fields = splitCommas(text.empty() ? "9600,8,n,1,N" : text);
    if (fields.size() != 5)
        throw bad();
    SerialFraming f;
    unsigned long baud = number(fields[0], text);
    auto speed = std::find_if(speeds.begin(), speeds.end(), [&](auto &row) { return row.first == baud; });
    if (speed == speeds.end())
        throw helper::FatalError("The serial speed " + fields[0] + " is not supported.");
    f.baud = baud;
    f.speed = speed->second;
    unsigned long data = number(fields[1], text);
    if (data < 5 || data > 8)
        throw bad();
    f.dataBits = characterSizes[data - 5];
    if (fields[2].size() != 1 || std::strchr("noe", fields[2][0]) == nullptr)
        throw bad();
    f.parity = fields[2][0];
    unsigned long stop = number(fields[3], text);
    if (stop != 1 && stop != 2)
        throw bad();
    f.stopBits = static_cast<int>(stop);
    if (fields[4].size() != 1 || std::strchr("NXR", fields[4][0]) == nullptr)
        throw bad();
    f.flow = fields[4][0];
    return f;
}

void SerialFraming::applyTo(termios &modes) const
{
    ::cfmakeraw(&modes);
    modes.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    modes.c_cflag |= dataBits | CLOCAL | CREAD;
    if (parity != 'n')
        modes.c_cflag |= PARENB | (parity == 'o' ? PARODD : 0);
    if (stopBits == 2)
        modes.c_cflag |= CSTOPB;
    modes.c_iflag &= ~(IXON | IXOFF | IXANY);
    if (flow == 'X')
        modes.c_iflag |= IXON | IXOFF;
    if (flow == 'R')
        modes.c_cflag |= CRTSCTS;
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    ::cfsetispeed(&modes, speed);
    ::cfsetospeed(&modes, speed);
}

std::string SerialFraming::describe() const
{
    auto size = std::find(characterSizes.begin(), characterSizes.end(), dataBits);
    int bits = 5 + static_cast<int>(size - characterSizes.begin());
    const char *parityName = parity == 'n' ? "no" : parity == 'o' ? "odd" : "even";
    const char *flowName = flow == 'N' ? "no" : flow == 'X' ? "XON/XOFF" : "RTS/CTS";
    return std::to_string(baud) + " baud, " + std::to_string(bits) + " data bits, " + parityName +
           " parity, " + std::to_string(stopBits) + " stop bit" + (stopBits == 2 ? "s, " : ", ") + flowName +
           " flow control";
}

namespace {

// A line has no orderly close: the end of its input is the device or the far end going away.
std::string closedSentence(const std::string &device) { return "The serial line \"" + device + "\" closed."; }

} // namespace

std::string SerialBackend::lineError(int error) const
{
    // A terminal device tells of its far end's going (a pseudo-terminal's other side, an adapter
    // pulled out) with EIO as well as with an end of file, a write always with EIO: the same end.
    if (error == EIO)
        return closedSentence(settings_.serialDevice);
    return "Serial line \"" + settings_.serialDevice + "\": " + std::strerror(error);
}

void SerialBackend::start()
{
    SerialFraming framing = SerialFraming::parse(settings_.serialConfig);
    const std::string &device = settings_.serialDevice;
    // Non-blocking: a line without carrier must not hold the helper in open().
    int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw helper::FatalError("Unable to open serial line \"" + device + "\": " + std::strerror(errno));
    termios modes{};
    if (!::isatty(fd) || ::tcgetattr(fd, &modes) != 0) {
        ::close(fd);
        throw helper::FatalError("\"" + device + "\" is not a serial line.");
    }
    framing.applyTo(modes);
    if (::tcsetattr(fd, TCSANOW, &modes) != 0) {
        int error = errno;
        ::close(fd);
        throw helper::FatalError("Unable to configure serial line \"" + device +
                                 "\": " + std::strerror(error));
    }
    ByteStream::Handlers handlers;
    handlers.data = [this](std::string_view bytes) { host_.deliver(bytes); };
    handlers.closed = [this] { throw helper::FatalError(closedSentence(settings_.serialDevice)); };
    handlers.errorSentence = [this](int error) { return lineError(error); };
    stream_ = std::make_unique<ByteStream>(loop_, host_, fd, std::move(handlers));
    events_.log("Opened serial line " + device + ": " + framing.describe());
    if (events_.native().serial) {
        breakRequests_ = events_.onSerialBreakRequest([this] { sendBreak(); });
        events_.sendSerialReady();
    }
}

void SerialBackend::sendBreak()
{
    int result = ::tcsendbreak(stream_->fd(), 0);
    events_.sendSerialBreakResult(result == 0 ? 0 : static_cast<std::uint32_t>(errno));
}

} // namespace trelk
