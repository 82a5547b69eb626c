#include "app/verification/clipboard/mouse_preset_routing.h"

#include "app/canvas/mouse_routing.h"
#include "app/canvas/terminal_canvas.h"
#include "app/session/terminal_session.h"
#include "app/verification/clipboard/mouse_fixtures.h"
#include "app/verification/core/report_text.h"
#include "app/verification/core/require.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/suite_entries.h"

#include "kit/base/tabled_enum.h"

#include <QMenu>

#include <memory>
#include <optional>

namespace app::verification {

namespace {

namespace M = EngineMouse;
using kit::MouseButtonPreset;

constexpr int middle = 2, right = 3;
constexpr int clickColumn = 2, clickRow = 1, selectionRow = 2;
const std::string readyMarker = "MOUSE_READY";

// The buttons a preset pastes and extends with; no paste button under Windows.
struct PresetButtons {
    std::optional<int> paste;
    int extend;
};

PresetButtons buttonsOf(MouseButtonPreset preset)
{
    switch (preset) {
    case MouseButtonPreset::compromise: return {right, middle};
    case MouseButtonPreset::xterm: return {middle, right};
    case MouseButtonPreset::windows: break;
    }
    return {std::nullopt, middle};
}

std::vector<int> bytesOf(std::string_view text)
{
    std::vector<int> bytes;
    for (const char c : text)
        bytes.push_back(static_cast<unsigned char>(c));
    return bytes;
}

// The two clipboard closures the check installs, counted.
struct Counters {
    long long reads = 0;
    long long writes = 0;
};

void injectClipboard(TerminalSession &session, const std::shared_ptr<Counters> &counters)
{
    session.clipboardReader = [counters]() -> std::optional<std::string> {
        ++counters->reads;
        return std::string("A\x01"
                           "B\r\n\xE2\x82\xAC");
    };
    session.clipboardWriter = [counters](const std::string &) { ++counters->writes; };
}

void injectEmptyReader(TerminalSession &session, const std::shared_ptr<Counters> &counters)
{
    session.clipboardReader = [counters]() -> std::optional<std::string> {
        ++counters->reads;
        return std::nullopt;
    };
}

void setOverride(TerminalSession &session, kit::TerminalOptions &options, bool on)
{
    options.setFlag(kit::TerminalFlag::mouse_override, on);
    session.reconfigure(options);
}

bool menuPolicyHolds(TerminalCanvas &canvas, MouseButtonPreset preset)
{
    const bool plain = canvas.contextMenuFor(Qt::NoModifier, true) != nullptr;
    const bool control = canvas.contextMenuFor(Qt::ControlModifier, true) != nullptr;
    return plain == (preset == MouseButtonPreset::windows) && control;
}

} // namespace

MouseButtonPreset routedPreset(const kit::TerminalOptions &options)
{
    switch (options.value(kit::TerminalValue::mouse_is_xterm)) {
    case 0: return MouseButtonPreset::compromise;
    case 1: return MouseButtonPreset::xterm;
    default: return MouseButtonPreset::windows;
    }
}

std::string routedBytes(MouseButtonPreset preset)
{
    std::string bytes;
    for (const char *report :
         {"1;3;2M", "1;3;2m", "2;3;2M", "2;3;2m", "5;3;2M", "5;3;2m", "6;3;2M", "6;3;2m"})
        bytes += std::string("\x1b[<") + report;
    if (buttonsOf(preset).paste) {
        const std::string paste = "\x1b[200~AB\r\xE2\x82\xAC\x1b[201~";
        bytes += paste + paste;
    }
    return bytes + "Q";
}

Task<> mousePresetRouting(AppModel &model, kit::TerminalOptions options)
{
    const MouseButtonPreset preset = routedPreset(options);
    const std::string name(kit::title(preset));
    const PresetButtons buttons = buttonsOf(preset);
    const std::string expected = routedBytes(preset);
    const int count = static_cast<int>(expected.size());

    TerminalSession &session = showFixture(
        model, options,
        fixtureRequest(model, "/bin/sh", {"-c", byteEchoCommand(readyMarker, count)}, "Mouse " + name));
    Task<FixtureView> lookup = fixtureCanvas(model, session, readyMarker, "Mouse PTY not ready", true);
    const FixtureView view = co_await lookup;
    TerminalCanvas &canvas = *view.canvas;
    const auto click = [&](int button, int column, int row, Qt::KeyboardModifiers modifiers) {
        mousePresetClick(canvas, *view.window, button, column, row, modifiers);
    };
    const auto counters = std::make_shared<Counters>();
    injectClipboard(session, counters);

    session.feed("\x1b[?1000h\x1b[?1006h\x1b[?2004h");
    click(middle, clickColumn, clickRow, Qt::NoModifier);
    click(right, clickColumn, clickRow, Qt::NoModifier);
    setOverride(session, options, false);
    click(middle, clickColumn, clickRow, Qt::ShiftModifier);
    click(right, clickColumn, clickRow, Qt::ShiftModifier);
    setOverride(session, options, true);
    if (buttons.paste) {
        click(*buttons.paste, clickColumn, clickRow, Qt::ShiftModifier);
        co_await untilInputSent(session, mouseDrainWait);
    }

    session.feed("\x1b[?1000l\r\nabcdef\r\n");
    session.mouse(M::press, M::left, 0, selectionRow, Qt::NoModifier);
    session.mouse(M::drag, M::left, 2, selectionRow, Qt::NoModifier);
    session.mouse(M::release, M::left, 2, selectionRow, Qt::NoModifier);
    const std::string initial = session.copy(false);
    require(initial == "abc", "Mouse initial selection fixture failed: " + initial);
    click(buttons.extend, 4, selectionRow, Qt::NoModifier);
    const std::string extended = session.copy(false);
    require(extended == "abcde", name + " extend failed: " + extended);
    require(menuPolicyHolds(canvas, preset), "Mouse context-menu policy failed");

    if (buttons.paste) {
        click(*buttons.paste, clickColumn, clickRow, Qt::NoModifier);
        co_await untilInputSent(session, mouseDrainWait);
    }
    const long long reads = buttons.paste ? 2 : 0;
    require(counters->reads == reads && counters->writes == 0, "Mouse paste/extend callback counts failed");
    injectEmptyReader(session, counters);
    if (buttons.paste)
        click(*buttons.paste, clickColumn, clickRow, Qt::NoModifier);
    session.input("Q");
    co_await mousePresetWait(session);

    const std::vector<int> received = echoedBytes(session.copy(true), readyMarker);
    require(received == bytesOf(expected), name + " mouse raw bytes failed: " + numberList(received));
    const long long readsBefore = counters->reads;
    if (buttons.paste)
        click(*buttons.paste, clickColumn, clickRow, Qt::NoModifier);
    require(counters->reads == readsBefore && session.engineOutputBytes() == 0,
            "Ended mouse paste accessed clipboard/input");
    printLine("PASS " + name +
              ": physical normal/Shift reports, local Shift override, extend, context policy, guarded "
              "Unicode/CRLF/control-filtered bracketed paste, nil/ended paste; injected clipboard only");
}

} // namespace app::verification
