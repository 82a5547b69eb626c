/*
 * The "mouse-presets" self-test: every preset extends locally with the Shift override or with
 * reporting disabled and queues no report; a serial Open of a missing device keeps its preset
 * and the device's diagnostic; a mouse paste over a queued 2 MiB paste is refused, reads the
 * clipboard once and leaves the payload whole.
 */
#include "app/application/app_model.h"
#include "app/canvas/mouse_routing.h"
#include "app/session/terminal_session.h"
#include "app/tasks/bounded_wait.h"
#include "app/verification/clipboard/mouse_fixtures.h"
#include "app/verification/core/require.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/scenario_end.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/suite_entries.h"

#include "kit/base/tabled_enum.h"
#include "kit/records/connection_profile.h"

#include <memory>

namespace app::verification {

namespace {

using namespace std::chrono_literals;
namespace M = EngineMouse;
using kit::MouseButtonPreset;

constexpr int queuedPasteBytes = 2097152;

kit::TerminalOptions presetOptions(MouseButtonPreset preset)
{
    kit::TerminalOptions options;
    options.setMouseButtonPreset(preset);
    return options;
}

Task<FixtureView> presetView(const AppModel &model, const TerminalSession &session)
{
    Task<bool> waiting =
        waitBounded({50, 20ms}, [&] { return sessionView(model, session).canvas != nullptr; });
    co_await waiting;
    const FixtureView view = sessionView(model, session);
    require(view.canvas != nullptr, "Mouse override fixture missing");
    co_return view;
}

// One reporting pass: "abc" selected by the engine, extended to "abcde" by the preset's button,
// Shift on both while the program's reporting is on.
void extendPass(TerminalSession &session, kit::TerminalOptions &options, const FixtureView &view,
                MouseButtonPreset preset, bool reportingOff)
{
    options.setFlag(kit::TerminalFlag::no_mouse_rep, reportingOff);
    session.reconfigure(options);
    const Qt::KeyboardModifiers modifiers = reportingOff ? Qt::NoModifier : Qt::ShiftModifier;
    session.mouse(M::press, M::left, 0, 0, modifiers);
    session.mouse(M::drag, M::left, 2, 0, modifiers);
    session.mouse(M::release, M::left, 2, 0, modifiers);
    const int extend = preset == MouseButtonPreset::xterm ? M::right : M::middle;
    mousePresetClick(*view.canvas, *view.window, extend, 4, 0, modifiers);
    require(session.copy(false) == "abcde" && session.engineOutputBytes() == 0,
            std::string(kit::title(preset)) + " override/disabled reporting failed");
}

Task<> presetsExtendLocally(AppModel &model)
{
    for (const MouseButtonPreset preset :
         {MouseButtonPreset::compromise, MouseButtonPreset::xterm, MouseButtonPreset::windows}) {
        kit::TerminalOptions options = presetOptions(preset);
        TerminalSession &session =
            showFixture(model, options, fixtureRequest(model, "/bin/sleep", {"10"}, "Mouse overrides"));
        session.feed("abcdef\x1b[?1000h\x1b[?1006h");
        Task<FixtureView> lookup = presetView(model, session);
        const FixtureView view = co_await lookup;
        for (const bool reportingOff : {false, true})
            extendPass(session, options, view, preset, reportingOff);
        session.stop();
        co_await mousePresetWait(session);
    }
    printLine(
        "PASS all presets extend locally with Shift override or disabled reporting, without report bytes");
}

Task<> openKeepsPreset(AppModel &model)
{
    kit::ConnectionProfile profile("Mouse Open", kit::ConnectionKind::serial,
                                   "/dev/tidewell-mouse-does-not-exist", std::nullopt, "", "", 9600);
    profile.closeOnExit = kit::CloseOnExit::never;
    profile.setTerminalOptions(presetOptions(MouseButtonPreset::xterm));
    model.showConfiguration(false);
    model.setDraft(profile);
    model.openDraft();
    TerminalSession *session = model.session();
    require(session && session->options().value(kit::TerminalValue::mouse_is_xterm) == 1,
            "Open lost mouse preset");
    co_await mousePresetWait(*session);
    require(session->copy(true).find("tidewell-mouse-does-not-exist") != std::string::npos,
            "Missing serial Open did not retain error");
    printLine("PASS Open retains preset and missing-device diagnostic without hardware");
}

Task<> mousePasteOverQueuedPaste(AppModel &model)
{
    TerminalSession &session =
        showFixture(model, presetOptions(MouseButtonPreset::compromise),
                    fixtureRequest(model, "/usr/bin/python3",
                                   {"-u", "-c", pasteQueueScript("MOUSE", queuedPasteBytes)}, "Mouse queue"));
    Task<FixtureView> lookup =
        fixtureCanvas(model, session, "MOUSE_QUEUE_READY", "Mouse queue not ready", false);
    const FixtureView view = co_await lookup;
    const auto reads = std::make_shared<long long>(0);
    session.clipboardReader = [reads]() -> std::optional<std::string> {
        ++*reads;
        return std::string("OVERLAP");
    };
    session.feed("\x1b[?2004h");
    session.paste(std::string(queuedPasteBytes, 'P'));
    mousePresetClick(*view.canvas, *view.window, M::right, 2, 1, Qt::NoModifier);
    const std::optional<std::string> &refusal = session.inputError();
    require(*reads == 1 && refusal && refusal->find("Previous input") != std::string::npos,
            "Mouse paste bypassed overlap guard");
    co_await mousePresetWait(session);
    require(session.copy(true).find("MOUSE_QUEUE_OK") != std::string::npos,
            "Mouse paste corrupted queued payload");
    printLine(
        "PASS mouse paste rejects overlap, reads once across click/drag/release and preserves exact 2-MiB "
        "bracketed payload");
    model.disconnectAll();
}

Task<> mousePresetChecks(AppModel &model)
{
    co_await presetsExtendLocally(model);
    co_await openKeepsPreset(model);
    co_await mousePasteOverQueuedPaste(model);
}

} // namespace

Task<> mousePresetExtraChecks(AppModel &model, bool)
{
    co_await concludeSnapshotScenario(model, mousePresetChecks(model), "SELFTEST PASS");
}

} // namespace app::verification
