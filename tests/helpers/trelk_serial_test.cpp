/*
 * trelk on a serial line, with a pseudo-terminal pair standing in for the device: the framing
 * of "-sercfg" set on the line, the ready message and Break requests over a real event channel,
 * bytes both ways, a line that goes away after a megabyte, a line whose far end closes with or
 * without typed bytes waiting for it, and a device that cannot be opened.
 */
#include "support/trelk_harness.h"

#include "kit/channel/helper_message.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <variant>

namespace {

using trelktest::TrelkProcess;

struct Line {
    int master = -1;
    int slave = -1;
    std::string path;
    Line()
    {
        char name[128];
        openpty(&master, &slave, name, nullptr, nullptr);
        path = name;
        fcntl(master, F_SETFL, O_NONBLOCK);
        // Not inherited by trelk, or the line could never hang up.
        fcntl(master, F_SETFD, FD_CLOEXEC);
        fcntl(slave, F_SETFD, FD_CLOEXEC);
    }
    ~Line()
    {
        ::close(master);
        ::close(slave);
    }
    // Bytes written to the device that its far end has not read.
    std::size_t waiting() const
    {
        int count = 0;
        return ::ioctl(master, FIONREAD, &count) == 0 ? static_cast<std::size_t>(count) : 0;
    }
    std::string readFor(int rounds, TrelkProcess &trelk)
    {
        std::string data;
        char buffer[256];
        for (int i = 0; i < rounds; i++) {
            trelk.waitForOutput("\x01never", 20);
            ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n > 0)
                data.append(buffer, static_cast<std::size_t>(n));
        }
        return data;
    }
};

template <typename T>
const T *findMessage(const TrelkProcess &trelk)
{
    for (const auto &m : trelk.messages())
        if (auto *value = std::get_if<T>(&m.value))
            return value;
    return nullptr;
}

template <typename T>
bool waitForMessage(TrelkProcess &trelk)
{
    for (int i = 0; i < 250 && !findMessage<T>(trelk); i++)
        trelk.waitForOutput("\x01never", 20);
    return findMessage<T>(trelk) != nullptr;
}

TEST(TrelkSerial, FramingBreakAndBytesBothWays)
{
    Line line;
    TrelkProcess trelk({"-serial", line.path, "-sercfg", "57600,7,e,2,R"}, {{"TIDEWELL_NATIVE_SERIAL", "1"}},
                       true);
    ASSERT_TRUE(waitForMessage<kit::HelperMessage::SerialReady>(trelk)) << trelk.output();

    // Linux pseudo-terminals force eight data bits and no parity; what they keep of the framing
    // is checked on the line, the rest in the helper's own account of what it set.
    termios modes{};
    ASSERT_EQ(tcgetattr(line.slave, &modes), 0);
    EXPECT_EQ(cfgetospeed(&modes), B57600);
    EXPECT_EQ(cfgetispeed(&modes), B57600);
    EXPECT_TRUE(modes.c_cflag & CSTOPB);
    EXPECT_TRUE(modes.c_cflag & CRTSCTS);
    EXPECT_FALSE(modes.c_lflag & (ICANON | ECHO)); // raw
    auto *opened = findMessage<kit::HelperMessage::Event>(trelk);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->text, "Opened serial line " + line.path +
                                ": 57600 baud, 7 data bits, even parity, 2 stop bits, RTS/CTS flow control");

    trelk.channel().respond(kit::SerialBreakCommand::frame);
    ASSERT_TRUE(waitForMessage<kit::HelperMessage::SerialBreakResult>(trelk));
    int expected = tcsendbreak(line.slave, 0) == 0 ? 0 : errno; // what the driver says to us
    EXPECT_EQ(findMessage<kit::HelperMessage::SerialBreakResult>(trelk)->errorNumber,
              static_cast<std::uint32_t>(expected));

    (void)!::write(line.master, "from device", 11);
    EXPECT_TRUE(trelk.waitForOutput("from device"));
    trelk.type("to device");
    EXPECT_EQ(line.readFor(50, trelk), "to device");

    std::size_t readyCount = 0;
    for (const auto &m : trelk.messages())
        readyCount += std::holds_alternative<kit::HelperMessage::SerialReady>(m.value);
    EXPECT_EQ(readyCount, 1u);
    trelk.hangUp();
    EXPECT_TRUE(trelk.waitExit(5000));
}

TEST(TrelkSerial, NoReadyMessageWithoutNativeSerial)
{
    Line line;
    TrelkProcess trelk({"-serial", line.path, "-sercfg", "9600,8,n,1,N"}, {}, true);
    (void)!::write(line.master, "hi", 2);
    EXPECT_TRUE(trelk.waitForOutput("hi"));
    EXPECT_EQ(findMessage<kit::HelperMessage::SerialReady>(trelk), nullptr);
}

TEST(TrelkSerial, ALineThatGoesAwayEndsInFailureAfterAllItSent)
{
    Line line;
    TrelkProcess trelk({"-serial", line.path, "-sercfg", "115200,8,n,1,N"}, {{"TIDEWELL_NATIVE_SERIAL", "1"}},
                       true);
    ASSERT_TRUE(waitForMessage<kit::HelperMessage::SerialReady>(trelk)) << trelk.output();
    // Letters, which no terminal setting changes on the way.
    std::string sent(1 << 20, 'a');
    for (std::size_t i = 0; i < sent.size(); i++)
        sent[i] = static_cast<char>('a' + (i * 7919 + i / 26) % 26);
    std::size_t at = 0;
    ASSERT_TRUE(trelk.waitUntil(
        [&] {
            ssize_t n = at < sent.size() ? ::write(line.master, sent.data() + at, sent.size() - at) : 0;
            at += n > 0 ? static_cast<std::size_t>(n) : 0;
            return at == sent.size() && trelk.output().size() >= sent.size();
        },
        60000))
        << at << " bytes written, " << trelk.output().size() << " shown";

    ::close(line.master); // the far end goes: the line hangs up
    line.master = -1;
    EXPECT_EQ(trelk.waitExit(10000), 1);
    EXPECT_EQ(trelk.output().substr(0, sent.size()), sent);
    EXPECT_NE(trelk.output().find("FATAL ERROR: The serial line \"" + line.path + "\" closed."),
              std::string::npos)
        << trelk.output().substr(sent.size());
}

// The device's other side closes while trelk waits on the line, or while typed bytes wait for it
// (then the end comes as a write's input/output error, which is how a terminal device also tells
// of its far end's going): the line closed, either way.
TEST(TrelkSerial, ALineWhoseOtherSideClosesIsToldAsClosed)
{
    struct Case {
        const char *name;
        std::size_t typed; // far past what the line and trelk's terminal hold (some KiB each)
    };
    const Case cases[] = {{"nothing waiting for the line", 0},
                          {"typed bytes waiting for the line", 256 * 1024}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Line line;
        TrelkProcess trelk({"-serial", line.path}, {{"TIDEWELL_NATIVE_SERIAL", "1"}}, true);
        ASSERT_TRUE(waitForMessage<kit::HelperMessage::SerialReady>(trelk)) << trelk.output();
        if (c.typed > 0) {
            // Once all is typed, most of it waits in trelk, for a line that takes no more.
            trelk.type(std::string(c.typed, 'x'));
            ASSERT_TRUE(trelk.waitUntil([&] { return line.waiting() > 0; }));
        }
        ::close(line.master);
        line.master = -1;
        EXPECT_EQ(trelk.waitExit(10000), 1);
        EXPECT_NE(trelk.output().find("FATAL ERROR: The serial line \"" + line.path + "\" closed."),
                  std::string::npos)
            << trelk.output();
    }
}

TEST(TrelkSerial, MissingDeviceFailsFastNamingIt)
{
    TrelkProcess trelk({"-serial", "/dev/ttyNOSUCHLINE7", "-sercfg", "9600,8,n,1,N"},
                       {{"TIDEWELL_NATIVE_SERIAL", "1"}}, true);
    EXPECT_EQ(trelk.waitExit(5000), 1);
    EXPECT_NE(trelk.output().find("FATAL ERROR:"), std::string::npos);
    EXPECT_NE(trelk.output().find("/dev/ttyNOSUCHLINE7"), std::string::npos);
    EXPECT_EQ(findMessage<kit::HelperMessage::SerialReady>(trelk), nullptr);
}

TEST(TrelkSerial, BadLineConfigurationIsFatal)
{
    Line line;
    for (const char *config : {"9600,9,n,1,N", "9600,8,x,1,N", "12345,8,n,1,N", "9600,8,n,1"}) {
        SCOPED_TRACE(config);
        TrelkProcess trelk({"-serial", line.path, "-sercfg", config});
        EXPECT_EQ(trelk.waitExit(5000), 1);
        EXPECT_NE(trelk.output().find("FATAL ERROR:"), std::string::npos);
    }
}

} // namespace
