/*
 * The mouse paste-target routing checks (mouse_target_checks.h): the byte-echo and paste-queue
 * children with counted clipboard callbacks and a private named clipboard bank.
 */
#include "app/verification/clipboard/mouse_target_checks.h"

#include "app/canvas/mouse_routing.h"
#include "app/canvas/terminal_canvas.h"
#include "app/session/named_clipboards.h"
#include "app/session/terminal_session.h"
#include "app/verification/core/report_text.h"
#include "app/verification/core/require.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/suite_entries.h"

#include "kit/base/tabled_enum.h"

#include <memory>
#include <optional>

namespace app::verification {

namespace {

namespace M = EngineMouse;
using kit::MouseButtonPreset;
using kit::MousePasteTarget;

constexpr int targetColumn = 2, targetRow = 1;
constexpr int queuedTargetBytes = 2097152;
const std::string targetReadyMarker = "MOUSE_TARGET_READY";
const std::string targetQueueMarker = "TARGET_QUEUE_READY";
const std::string targetNoteName = "Mouse notes";
const std::string targetSelection = "MOUSE_SELECTION";
const std::string systemText = "A\x01"
                               "B\r\n\xE2\x82\xAC";

std::string bracketed(std::string_view text) { return "\x1b[200~" + std::string(text) + "\x1b[201~"; }

// The counted clipboard callbacks; the closures hold the counts, so those left on a session
// that outlives the check never dangle.
struct TargetCounters {
    long long reads = 0;
    long long writes = 0;
};

void countReads(TerminalSession &session, const std::shared_ptr<TargetCounters> &counters,
                std::optional<std::string> text)
{
    session.clipboardReader = [counters, text = std::move(text)] {
        ++counters->reads;
        return text;
    };
}

void countWrites(TerminalSession &session, const std::shared_ptr<TargetCounters> &counters)
{
    session.clipboardWriter = [counters](const std::string &) { ++counters->writes; };
}

// The preset's paste button: the middle one under xterm, the right one otherwise.
int pasteButton(MouseButtonPreset preset)
{
    return preset == MouseButtonPreset::xterm ? M::middle : M::right;
}

kit::TerminalOptions routingOptions(MousePasteTarget target, MouseButtonPreset preset,
                                    const std::optional<kit::TerminalOptions> &importedOptions)
{
    kit::TerminalOptions options;
    if (importedOptions) {
        require(importedOptions->mousePasteTarget == target,
                "Imported mouse target differs from expected routing");
        options = *importedOptions;
    } else {
        options.mousePasteTarget = target;
        options.mousePasteName = targetNoteName;
        options.controlShiftClipboardMode = kit::ClipboardShortcutMode::none;
        options.insertClipboardMode = kit::ClipboardShortcutMode::none;
    }
    options.setMouseButtonPreset(preset);
    return options;
}

// The row-word selection: a double click and its release with the left button.
void selectWord(TerminalSession &session, int column, int row)
{
    session.mouse(M::doubleClick, M::left, column, row, Qt::NoModifier);
    session.mouse(M::release, M::left, column, row, Qt::NoModifier);
}

std::vector<int> byteValues(std::string_view text)
{
    std::vector<int> values;
    for (const char c : text)
        values.push_back(static_cast<unsigned char>(c));
    return values;
}

// The pastes that must find nothing: the named target renamed to a missing entry, the system
// reader returning nothing.
void missingAndEmptyPastes(TerminalSession &session, kit::TerminalOptions &options,
                           const std::shared_ptr<TargetCounters> &counters, const auto &clickPaste)
{
    switch (options.mousePasteTarget) {
    case MousePasteTarget::named:
        options.mousePasteName = "Missing";
        session.reconfigure(options);
        clickPaste(Qt::NoModifier);
        return;
    case MousePasteTarget::system:
        countReads(session, counters, std::nullopt);
        clickPaste(Qt::NoModifier);
        return;
    case MousePasteTarget::none:
    case MousePasteTarget::selection: return;
    }
}

} // namespace

std::string mouseTargetPaste(MousePasteTarget target)
{
    switch (target) {
    case MousePasteTarget::none: return "";
    case MousePasteTarget::system: return bracketed("AB\r\xE2\x82\xAC");
    case MousePasteTarget::selection: return bracketed(targetSelection);
    case MousePasteTarget::named: return bracketed("NAMED_\xE2\x82\xAC");
    }
    return "";
}

std::string mouseTargetBytes(MousePasteTarget target)
{
    std::string bytes;
    for (const char *report : {"1;3;2M", "1;3;2m", "2;3;2M", "2;3;2m"})
        bytes += std::string("\x1b[<") + report;
    const std::string paste = mouseTargetPaste(target);
    return bytes + paste + paste + mouseTargetPaste(MousePasteTarget::system) + "Q";
}

Task<FixtureView> mouseTargetCanvas(const AppModel &model, const TerminalSession &session, std::string marker)
{
    Task<FixtureView> lookup =
        fixtureCanvas(model, session, std::move(marker), "Mouse target fixture not ready", true);
    co_return co_await lookup;
}

Task<> mouseTargetInput(AppModel &model, MousePasteTarget target, MouseButtonPreset preset,
                        std::optional<kit::TerminalOptions> importedOptions)
{
    kit::TerminalOptions options = routingOptions(target, preset, importedOptions);
    const std::string label(kit::title(target));
    const std::string presetName(kit::title(preset));
    const std::string expected = mouseTargetBytes(target);
    const int count = static_cast<int>(expected.size());

    TerminalSession &session =
        showFixture(model, options,
                    fixtureRequest(model, "/bin/sh", {"-c", byteEchoCommand(targetReadyMarker, count)},
                                   "Mouse " + label));
    privateNamedClipboards(session).bank.write("NAMED_\xE2\x82\xAC", targetNoteName);
    Task<FixtureView> lookup = mouseTargetCanvas(model, session, targetReadyMarker);
    const FixtureView view = co_await lookup;
    TerminalCanvas &canvas = *view.canvas;
    const auto click = [&](int button, Qt::KeyboardModifiers modifiers) {
        mousePresetClick(canvas, *view.window, button, targetColumn, targetRow, modifiers);
    };
    const auto clickPaste = [&](Qt::KeyboardModifiers modifiers) { click(pasteButton(preset), modifiers); };
    const auto counters = std::make_shared<TargetCounters>();
    countReads(session, counters, systemText);
    countWrites(session, counters);

    session.feed(targetSelection + "\r\n\x1b[?2004h");
    selectWord(session, targetColumn, targetRow);
    require(session.copy(false) == targetSelection, "Mouse selection fixture failed");

    session.feed("\x1b[?1000h\x1b[?1006h");
    click(M::middle, Qt::NoModifier);
    click(M::right, Qt::NoModifier);
    clickPaste(Qt::ShiftModifier);
    co_await untilInputSent(session, mouseDrainWait);
    session.feed("\x1b[?1000l");
    clickPaste(Qt::NoModifier);
    co_await untilInputSent(session, mouseDrainWait);
    const long long mouseReads = target == MousePasteTarget::system ? 2 : 0;
    require(counters->reads == mouseReads && counters->writes == 0,
            "Mouse target accessed wrong clipboard or repeated paste");

    missingAndEmptyPastes(session, options, counters, clickPaste);
    countReads(session, counters, systemText);
    canvas.perform(CanvasAction::paste);
    co_await untilInputSent(session, mouseDrainWait);
    session.input("Q");
    co_await mousePresetWait(session);

    const std::vector<int> received = echoedBytes(session.copy(true), targetReadyMarker);
    require(received == byteValues(expected) && counters->writes == 0,
            "Mouse " + label + "/" + presetName + " bytes failed: " + numberList(received));
    const long long readsBefore = counters->reads;
    clickPaste(Qt::NoModifier);
    require(counters->reads == readsBefore && session.engineOutputBytes() == 0,
            "Ended mouse target read/queued data");
    printLine("PASS " + presetName + "/" + label +
              ": physical reporting, Shift/local paste, exact bytes, independent menu paste, "
              "missing/nil/ended paths, zero system writes");
}

Task<> mouseTargetQueue(AppModel &model, MousePasteTarget target)
{
    kit::TerminalOptions options;
    options.mousePasteTarget = target;
    options.mousePasteName = "Queue";
    options.setMouseButtonPreset(MouseButtonPreset::compromise);
    TerminalSession &session = showFixture(
        model, options,
        fixtureRequest(model, "/usr/bin/python3", {"-u", "-c", pasteQueueScript("TARGET", queuedTargetBytes)},
                       "Mouse target queue"));
    privateNamedClipboards(session).bank.write("OVERLAP", "Queue");
    Task<FixtureView> lookup = mouseTargetCanvas(model, session, targetQueueMarker);
    const FixtureView view = co_await lookup;
    const auto counters = std::make_shared<TargetCounters>();
    countReads(session, counters, "OVERLAP");

    session.feed("OVERLAP\r\n\x1b[?2004h");
    selectWord(session, 1, 1);
    session.paste(std::string(queuedTargetBytes, 'P'));
    session.paste("REJECT");
    mousePresetClick(*view.canvas, *view.window, M::right, targetColumn, targetRow, Qt::NoModifier);
    const std::optional<std::string> &refusal = session.inputError();
    const long long reads = target == MousePasteTarget::system ? 1 : 0;
    require(counters->reads == reads && refusal && refusal->find("Previous input") != std::string::npos,
            "Mouse target overlap/no-action guard failed");
    co_await mousePresetWait(session);
    require(session.copy(true).find("TARGET_QUEUE_OK") != std::string::npos,
            "Mouse target corrupted queued input");
    printLine("PASS " + std::string(kit::title(target)) +
              " preserves exact 2-MiB queued paste and overlap diagnostic without extra callbacks");
}

} // namespace app::verification
