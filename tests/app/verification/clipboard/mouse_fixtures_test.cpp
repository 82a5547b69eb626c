/*
 * The mouse scenarios' fixtures on real children: the byte-echo child reads exactly its count
 * and its read-back skips other screen text, and the exit wait returns at once once it ends
 * (clipboard_shortcut_fixtures_test.cpp stops one that never does); the paste-queue child judges
 * one bracketed paste; the click reaches the canvas's handlers as the buttons it names. And the
 * routing check's expected bytes.
 */
#include "../../canvas/canvas_session_fixture.h"
#include "../wait_test_support.h"

#include "app/verification/clipboard/mouse_fixtures.h"
#include "app/verification/clipboard/mouse_preset_routing.h"
#include "app/verification/core/selftest_support.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;
using app::verification::echoedBytes;
using app::verification::mousePresetClick;
using app::verification::mousePresetWait;
using kit::MouseButtonPreset;

class MouseFixtureTest : public testing::Test {
protected:
    static void SetUpTestSuite() { app_test::ensureApplication(); }

    app::TerminalSession &launch(std::string path, std::vector<std::string> arguments)
    {
        session = std::make_unique<app::TerminalSession>(kit::TerminalOptions{});
        session->launch(app_test::launchRequest(std::move(path), std::move(arguments)), {});
        return *session;
    }

    bool shows(std::string_view text)
    {
        return app_test::waitUntil([&] { return session->copy(true).find(text) != std::string::npos; }, 5s);
    }

    std::optional<std::string> waitForEnd() { return app_test::thrownSentence(mousePresetWait(*session)); }

    std::unique_ptr<app::TerminalSession> session;
};

TEST_F(MouseFixtureTest, ByteEchoChildReadsExactlyItsCountAndEndsAtOnce)
{
    launch("/bin/sh", {"-c", app::verification::byteEchoCommand("ECHO_READY", 3)});
    ASSERT_TRUE(shows("ECHO_READY"));
    session->input("a\x01\xffZ"); // the fourth byte is never read
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(waitForEnd(), std::nullopt);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
    EXPECT_EQ(echoedBytes(session->copy(true), "ECHO_READY"), (std::vector<int>{97, 1, 255}));
}

TEST_F(MouseFixtureTest, PasteQueueChildAcceptsOnlyTheExactBracketedPayload)
{
    const struct {
        std::string pasted;
        const char *verdict;
    } cases[] = {
        {"PPPP", "TEST_QUEUE_OK"},
        {"PPXP", "TEST_QUEUE_BAD"},
        {"PPPPP", "TEST_QUEUE_BAD"}, // the fifth P stands where the closing bracket belongs
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pasted);
        launch("/usr/bin/python3", {"-u", "-c", app::verification::pasteQueueScript("TEST", 4)});
        ASSERT_TRUE(shows("TEST_QUEUE_READY"));
        session->feed("\x1b[?2004h");
        session->paste(c.pasted);
        EXPECT_EQ(waitForEnd(), std::nullopt);
        EXPECT_NE(session->copy(true).find(c.verdict), std::string::npos) << session->copy(true);
    }
}

TEST(MouseFixtureReadBack, KeepsTheBytesPrintedAfterTheFirstMarkerOnly)
{
    const struct {
        const char *text;
        std::vector<int> bytes;
    } cases[] = {
        {"1 2 READY\r\n  27  91\n  60", {27, 91, 60}},
        {"READY\r\n 1 READY 2\nabcdef 256 -1 3", {1, 2, 3}},
        {"no marker 5 6", {}},
        {"READY", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(echoedBytes(c.text, "READY"), c.bytes) << c.text;
}

TEST(MousePresetRoutingBytes, ReportsThenPastesUnlessWindowsThenQ)
{
    const struct {
        std::int64_t value;
        MouseButtonPreset preset;
        std::size_t count;
    } cases[] = {
        {0, MouseButtonPreset::compromise, 109},
        {1, MouseButtonPreset::xterm, 109},
        {2, MouseButtonPreset::windows, 73},
        {7, MouseButtonPreset::windows, 73},
    };
    const std::string paste = "\x1b[200~AB\r\xE2\x82\xAC\x1b[201~";
    for (const auto &c : cases) {
        kit::TerminalOptions options;
        options.setValue(kit::TerminalValue::mouse_is_xterm, c.value);
        const MouseButtonPreset preset = app::verification::routedPreset(options);
        EXPECT_EQ(preset, c.preset) << c.value;
        const std::string bytes = app::verification::routedBytes(preset);
        EXPECT_EQ(bytes.size(), c.count) << c.value;
        EXPECT_EQ(bytes.substr(0, 9), "\x1b[<1;3;2M");
        EXPECT_EQ(bytes.substr(63, 9), "\x1b[<6;3;2m");
        EXPECT_EQ(bytes.back(), 'Q');
        EXPECT_EQ(bytes.find(paste + paste) == 72, c.count == 109) << c.value;
    }
}

using MouseFixtureClickTest = app_test::CanvasSessionTest;

std::string hex(std::string_view bytes)
{
    return QByteArray(bytes.data(), qsizetype(bytes.size())).toHex().toStdString();
}

TEST_F(MouseFixtureClickTest, ReachesTheCanvasAsMiddleForTwoAndRightOtherwise)
{
    open();
    launchHexEcho("\x1b[?1000h\x1b[?1006h");
    mousePresetClick(*canvas, *canvas, 2, 2, 1, Qt::NoModifier);
    mousePresetClick(*canvas, *canvas, 3, 2, 1, Qt::ShiftModifier); // mouse_override keeps it local
    mousePresetClick(*canvas, *canvas, 1, 4, 0, Qt::NoModifier);
    EXPECT_TRUE(childRead(hex("\x1b[<1;3;2M\x1b[<1;3;2m\x1b[<2;5;1M\x1b[<2;5;1m")));
}

TEST_F(MouseFixtureClickTest, PastesOnceAcrossPressDragAndRelease)
{
    kit::TerminalOptions options;
    options.setMouseButtonPreset(MouseButtonPreset::compromise);
    open(options);
    launchHexEcho();
    int reads = 0;
    session->clipboardReader = [&] {
        ++reads;
        return std::optional<std::string>("x");
    };
    mousePresetClick(*canvas, *canvas, 3, 2, 1, Qt::NoModifier);
    EXPECT_EQ(reads, 1);
    EXPECT_TRUE(childRead(hex("x")));
}

} // namespace
