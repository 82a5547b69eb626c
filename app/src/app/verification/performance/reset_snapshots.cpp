/*
 * The "reset" snapshot suite (core/suite_entries.h). In full mode a logged local shell is reset
 * with its modes set: the same child, engine terminal, options and log, the modes off and the
 * clipboard untouched; a reset with typed input still in the engine's queue is refused with
 * guidance until the queue is dropped; an ended terminal's reset starts nothing and is in the
 * Event Log. With APP_RESET_LAYOUT_ONLY exactly "1" a child-less window replays a reset
 * transcript and its first three rows must show light text in each capture.
 */
#include "app/application/app_model.h"
#include "app/canvas/terminal_canvas.h"
#include "app/session/session_workspace.h"
#include "app/session/terminal_session.h"
#include "app/verification/core/find_canvas.h"
#include "app/verification/core/key_window.h"
#include "app/verification/core/light_pixels.h"
#include "app/verification/core/require.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/scenario_end.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/snapshot_passes.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/core/window_capture_routine.h"
#include "app/window/terminal_host_window.h"
#include "app/window/terminal_window_controller.h"

#include "kit/base/profile_error.h"

#include <QPointer>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

using namespace std::chrono_literals;

namespace app::verification {

namespace {

// Every wait of the scenario, for a marker or for the child's end.
constexpr BoundedWait resetPoll{150, 20ms};
constexpr auto resetWindowSettle = 250ms;
constexpr int probedRows = 3;
constexpr int probedColumns = 35;

constexpr std::string_view modeSequence = "\x1b[?1049hALT\x1b[?1h\x1b[?1000h\x1b[?2004h\x1b[31;1m";
constexpr std::string_view layoutModes = "\x1b[?1049hALT\x1b[31;1m";
constexpr std::string_view layoutTranscript =
    "printf 'RESET_%s_OK\\n' TERMINAL\r\nRESET_TERMINAL_OK\r\nsh-3.2$ ";

kit::TerminalOptions resetFixtureOptions()
{
    kit::TerminalOptions options;
    options.setValue(kit::TerminalValue::savelines, 256);
    return options;
}

kit::LoggingOptions resetFixtureLogging(const AppModel &model)
{
    kit::LoggingOptions logging;
    logging.mode = kit::SessionLogMode::raw;
    logging.path = (model.dataFolder() / "reset-output.log").string();
    logging.existingFile = kit::ExistingLogFile::overwrite;
    logging.flushFrequently = true;
    logging.includeHeader = true;
    return logging;
}

// Typed as the Return key ends a line, then awaited in the terminal's text.
Task<> typeAndAwait(TerminalSession &session, std::string line, std::string awaited)
{
    session.input(line);
    Task<> shown = waitForEngineText(session, awaited, resetPoll);
    co_await shown;
}

bool loggedReset(const TerminalSession &session)
{
    return std::ranges::any_of(session.eventLog().events(), [](const kit::SessionEvent &event) {
        return event.message == "Terminal emulation reset";
    });
}

// Reset with the modes set: everything but the emulation kept, the modes off.
void checkResetKeepsTheSession(TerminalSession &session, const kx_terminal *engine,
                               const kit::TerminalOptions &options, const kit::LoggingOptions &logging)
{
    session.feed(modeSequence);
    const bool mouseBefore = session.screen().mouseMode() >= 1;
    const bool reset = session.resetTerminal();
    require(mouseBefore && reset && session.engine() == engine && session.isRunning() &&
                session.hasChildProcess() && session.options() == options &&
                session.loggingOptions() == logging && session.screen().mouseMode() == 0,
            "Reset changed connection/options/logging or did not restore modes");
}

// Typed bytes still in the engine's queue refuse the reset; once dropped, it goes through.
void checkQueuedInputBlocksReset(TerminalSession &session)
{
    session.stageTypedInput("queued");
    const bool refused = !session.resetTerminal();
    const std::optional<std::string> &error = session.inputError();
    require(refused && error && containsText(*error, "queued input"), "Reset did not block queued input");
    session.discardEngineInput();
    require(session.resetTerminal() && !session.inputError(), "Reset did not recover after input drained");
}

Task<std::string> fullMode(AppModel &model, std::string directory)
{
    const kit::TerminalOptions options = resetFixtureOptions();
    const kit::LoggingOptions logging = resetFixtureLogging(model);
    model.localTerminal(options, logging, nullptr);
    TerminalWindowController *controller = model.terminalController();
    require(controller != nullptr, "Reset fixture terminal missing");
    QPointer<QWidget> window = controller->window();
    TerminalSession &session = controller->workspace().session();
    const kx_terminal *engine = session.engine();
    auto clipboardWrites = std::make_shared<int>(0);
    session.clipboardWriter = [clipboardWrites](const std::string &) { ++*clipboardWrites; };

    Task<> before = typeAndAwait(session, "printf 'BEFORE_%s\\n' RESET\r", "BEFORE_RESET");
    co_await before;
    require(session.isRunning(), "Reset shell did not start");
    checkResetKeepsTheSession(session, engine, options, logging);

    Task<> after = typeAndAwait(session, "printf 'AFTER_%s\\n' RESET\r", "AFTER_RESET");
    co_await after;
    const std::optional<std::string> log = readWholeFile(logging.path);
    if (!log)
        throw kit::ProfileError("The reset log cannot be read: " + logging.path);
    require(containsText(engineText(session), "AFTER_RESET") && containsText(*log, "AFTER_RESET") &&
                *clipboardWrites == 0,
            "PTY/logging did not survive reset or clipboard was written");
    printLine(
        "PASS Reset Terminal retains the actual PTY/engine/settings/logging, restores emulation and leaves "
        "clipboard untouched");

    checkQueuedInputBlocksReset(session);
    Task<> recovered = typeAndAwait(session, "printf 'RESET_%s_OK\\n' TERMINAL\r", "RESET_TERMINAL_OK");
    co_await recovered;

    for (const Appearance appearance : snapshotPasses) {
        setApplicationAppearance(appearance);
        require(window != nullptr, "Reset fixture terminal missing");
        makeKeyAndFront(*window);
        Task<> settled = pause(resetWindowSettle);
        co_await settled;
        Task<> captured = capture(snapshotImagePath(directory, "reset", appearance), window, true);
        co_await captured;
    }

    session.stop();
    Task<bool> ended = waitBounded(resetPoll, [&session] { return !session.hasChildProcess(); });
    co_await ended;
    const bool endedBefore = !session.hasChildProcess();
    const bool reset = session.resetTerminal();
    require(endedBefore && reset && !session.hasChildProcess() && loggedReset(session) &&
                *clipboardWrites == 0,
            "Ended terminal reset restarted a child or lost its event");
    printLine(
        "PASS queued input blocks reset with guidance; draining restores it; ended-terminal reset starts no "
        "child and records Event Log");
    model.disconnectAll();
    co_return "SNAPSHOT done " + directory;
}

Task<std::string> layoutMode(AppModel &model, std::string directory)
{
    auto owned = std::make_unique<TerminalSession>(kit::TerminalOptions());
    TerminalSession &session = *owned;
    model.replace(std::move(owned), static_cast<TerminalWindowController *>(nullptr));
    session.feed(layoutModes);
    session.resetTerminal();
    session.feed(layoutTranscript);
    TerminalWindowController *controller = model.terminalController();
    QPointer<QWidget> window = controller ? controller->window() : nullptr;
    require(window != nullptr, "Missing reset layout window");

    for (const Appearance appearance : snapshotPasses) {
        setApplicationAppearance(appearance);
        const std::string path = snapshotImagePath(directory, "reset", appearance);
        Task<> captured = capture(path, window, true);
        co_await captured;
        const TerminalCanvas *canvas = window ? findCanvas(window, &session) : nullptr;
        require(canvas != nullptr, "Missing reset canvas");
        for (int row = 0; row < probedRows; ++row) {
            if (!screenshotHasLightPixels(path, canvasRowInWindow(*canvas, *window, row, probedColumns),
                                          *window))
                throw kit::ProfileError("Reset " + std::string(appearanceName(appearance)) + " row " +
                                        std::to_string(row) + " missing from capture");
        }
    }
    model.disconnectAll();
    co_return "PASS reset appearance rows; SNAPSHOT done " + directory;
}

Task<std::string> resetScenario(AppModel &model, std::string directory)
{
    makeSnapshotFolder(directory);
    const char *layoutOnly = std::getenv("APP_RESET_LAYOUT_ONLY");
    Task<std::string> run = layoutOnly && std::string_view(layoutOnly) == "1" ? layoutMode(model, directory)
                                                                              : fullMode(model, directory);
    co_return co_await run;
}

} // namespace

Task<> resetSnapshots(AppModel &model, const std::string &directory, bool)
{
    Task<std::string> scenario = resetScenario(model, directory);
    Task<> concluded = concludeSnapshotScenario(model, std::move(scenario));
    co_await concluded;
}

} // namespace app::verification
