/*
 * The "mouse-pointer-lifecycle" self-test: two terminal windows of shell children whose canvases
 * record their pointer writers' calls, then focus changes, live option changes, the
 * application's deactivation, input into a disabled and into an ended terminal and a canvas
 * taken out of its window; only the canvas that hid the pointer ever shows it again.
 */
#include "app/application/app_model.h"
#include "app/canvas/terminal_canvas.h"
#include "app/session/terminal_session.h"
#include "app/tasks/bounded_wait.h"
#include "app/verification/clipboard/mouse_fixtures.h"
#include "app/verification/clipboard/pointer_writer_log.h"
#include "app/verification/core/require.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/scenario_end.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/core/synthetic_input.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <memory>

namespace app::verification {

namespace {

using namespace std::chrono_literals;

const std::string lifecycleReadyMarker = "POINTER_LIFECYCLE_READY";

kit::TerminalOptions lifecycleOptions(bool hidePointer)
{
    kit::TerminalOptions options;
    options.hideMousePointerWhileTyping = hidePointer;
    return options;
}

// One window of the run: its session, its canvas and window, and its writer's calls.
struct PointerSlot {
    QPointer<TerminalSession> session;
    QPointer<TerminalCanvas> canvas;
    QPointer<QWidget> window;
    std::shared_ptr<PointerLog> log;
};

Task<PointerSlot> openSlot(AppModel &model)
{
    TerminalSession &session = showFixture(
        model, lifecycleOptions(true),
        shellRequest(model, {"-c", "printf " + lifecycleReadyMarker + "; sleep 15"}, "Pointer owner"));
    // A child that never prints its marker is no failure here: the checks decide.
    Task<bool> ready = waitBounded(
        {100, 20ms}, [&session] { return containsText(session.copy(true), lifecycleReadyMarker); });
    co_await ready;
    const FixtureView view = sessionView(model, session);
    require(view.canvas != nullptr, "Pointer owner missing");
    co_return PointerSlot{&session, view.canvas, view.window, recordPointerWrites(*view.canvas)};
}

// The slot's window made key with its canvas the focus, then "x" committed into the canvas.
void typeIn(const PointerSlot &slot)
{
    require(slot.window && slot.canvas, "Pointer owner missing");
    focusView(*slot.window, *slot.canvas);
    require(slot.window->isActiveWindow(), "Pointer lifecycle window not key");
    slot.canvas->commitText(QStringLiteral("x"));
    require(lastWriteWas(*slot.log, true), "Pointer owner did not hide");
}

void reconfigure(const PointerSlot &slot, bool hidePointer)
{
    require(slot.session != nullptr, "Pointer owner missing");
    slot.session->reconfigure(lifecycleOptions(hidePointer));
}

// Checks 1 to 5: ownership moves between the windows, and only the owner restores.
void ownerIsolation(const std::array<PointerSlot, 2> &pointerSlots)
{
    const auto &[first, second] = pointerSlots;
    typeIn(first);
    const std::size_t firstWrites = first.log->size();
    sendFocusOut(*second.canvas);
    require(first.log->size() == firstWrites && second.log->empty(), "Unrelated canvas restored owner");

    typeIn(second);
    require(lastWriteWas(*first.log, false), "Changing key terminal did not restore previous owner");
    const std::size_t secondWrites = second.log->size();
    reconfigure(first, false);
    require(second.log->size() == secondWrites, "Stale owner revealed another terminal's pointer");

    postApplicationState(Qt::ApplicationInactive);
    const bool restored = lastWriteWas(*second.log, false);
    // The application was never really inactive; the windows' own activation is not reported again.
    postApplicationState(Qt::ApplicationActive);
    require(restored, "App deactivation did not restore pointer");
}

// Checks 6 to 11 on the second window: a live disable restores, a disabled running terminal and
// an enabled ended one never hide, and the session's end restores.
Task<> optionAndSessionEnd(const PointerSlot &slot)
{
    typeIn(slot);
    reconfigure(slot, false);
    require(lastWriteWas(*slot.log, false), "Live disable did not restore pointer");
    std::size_t writes = slot.log->size();
    slot.canvas->commitText(QStringLiteral("x"));
    require(slot.log->size() == writes, "Disabled running input hid pointer");

    reconfigure(slot, true);
    typeIn(slot);
    slot.session->stop();
    Task<> ending = mousePresetWait(*slot.session);
    co_await ending;
    require(lastWriteWas(*slot.log, false), "Session end did not restore pointer");
    writes = slot.log->size();
    require(slot.canvas != nullptr, "Pointer owner missing");
    slot.canvas->commitText(QStringLiteral("x"));
    require(slot.log->size() == writes, "Enabled ended input hid pointer");
}

// Checks 12 and 13: the first window's canvas owns the pointer again, then leaves its window.
void detachOwner(const PointerSlot &slot)
{
    // Hiding needs the child running, which sleeps 15 s after its marker: a slow run, not the
    // policy, when it has ended already.
    if (slot.session && !slot.session->isRunning())
        printErrorLine("Pointer lifecycle child 0 ended before check 12: the run outlasted its 15 s child");
    reconfigure(slot, true);
    typeIn(slot);
    slot.canvas->setParent(nullptr);
    require(lastWriteWas(*slot.log, false), "Detached canvas did not restore pointer");
}

Task<> pointerLifecycleRun(AppModel &model)
{
    std::array<PointerSlot, 2> pointerSlots;
    for (PointerSlot &slot : pointerSlots) {
        Task<PointerSlot> opening = openSlot(model);
        slot = co_await opening;
    }
    ownerIsolation(pointerSlots);
    Task<> ending = optionAndSessionEnd(pointerSlots[1]);
    co_await ending;
    detachOwner(pointerSlots[0]);
    printLine("PASS two-window owner isolation, stale-owner live edits, app deactivation, disabled running "
              "input, enabled ended input and detach with injected pointer writers");
}

} // namespace

Task<> mousePointerLifecycleChecks(AppModel &model, bool)
{
    co_await concludeSelftestScenario(model, pointerLifecycleRun(model));
}

} // namespace app::verification
