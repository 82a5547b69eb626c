/*
 * The "event-log" suite (event_log_snapshots.h).
 */
#include "app/verification/snapshots/event_log_snapshots.h"

#include "app/application/app_model.h"
#include "app/eventlog/event_log_window.h"
#include "app/session/terminal_session.h"
#include "app/tasks/task_sleeps.h"
#include "app/verification/core/snapshot_passes.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/core/window_capture_routine.h"
#include "app/window/terminal_window_controller.h"

#include <QPointer>

#include <memory>
#include <set>

namespace app::verification {

namespace {

using namespace std::chrono_literals;

constexpr auto beforeFilledCapture = 250ms;
constexpr std::size_t selectedRows = 2;

std::set<kit::Uuid> firstIds(const TerminalSession &session, std::size_t count)
{
    std::set<kit::Uuid> ids;
    for (const kit::SessionEvent &event : session.eventLog().events()) {
        if (ids.size() == count)
            break;
        ids.insert(event.id);
    }
    return ids;
}

} // namespace

Task<> captureEventLogWindows(AppModel &model, std::string directory, WaitSleep sleep)
{
    if (!sleep)
        sleep = sleepFor;
    makeSnapshotFolder(directory);
    for (const Appearance appearance : snapshotPasses) {
        setApplicationAppearance(appearance);
        auto made = std::make_unique<TerminalSession>(kit::TerminalOptions{});
        QPointer<TerminalSession> session = made.get();
        model.replace(std::move(made), model.terminalController());
        QPointer<EventLogWindowController> eventLog;
        if (TerminalWindowController *controller = model.terminalController()) {
            controller->showEventLog();
            eventLog = controller->eventLogController();
        }
        QPointer<QWidget> window = eventLog ? &eventLog->window() : nullptr;

        Task<> empty =
            capture(snapshotImagePath(directory, "event-log-empty", appearance), window, true, sleep);
        co_await empty;
        if (session)
            session->eventLogPreview();
        if (eventLog && session)
            eventLog->selection().setIds(firstIds(*session, selectedRows));
        co_await sleep(beforeFilledCapture);
        Task<> filled = capture(snapshotImagePath(directory, "event-log", appearance), window, true, sleep);
        co_await filled;
        if (window)
            window->hide();
    }
}

Task<> eventLogSnapshots(AppModel &model, const std::string &directory, bool)
{
    Task<> capturing = captureEventLogWindows(model, directory);
    co_await capturing;
    finishSnapshots("SNAPSHOT done " + directory);
}

} // namespace app::verification
