/*
 * The event-log checks (event_log_checks.h): the helpers' scripts, their launches with event
 * collection on, the wait for each child's exit, and the copy through the isolated sink.
 */
#include "app/verification/defaultselftest/event_log_checks.h"

#include "app/application/app_model.h"
#include "app/eventlog/event_log_window.h"
#include "app/session/terminal_session.h"
#include "app/tasks/bounded_wait.h"
#include "app/verification/core/selftest_support.h"
#include "app/window/terminal_window_controller.h"

#include "kit/base/profile_error.h"

#include <QPointer>

#include <algorithm>
#include <memory>
#include <string>

namespace app::verification {

// One event-line frame (type 1) of 22 payload bytes; the 4-byte length prefix is cut after its
// third byte, with a pause between the two writes.
const std::string_view eventFixtureScript = R"(import os, sys, time
fd = int(os.environ["TIDEWELL_EVENT_FD"])
payload = b"\x01STRUCTURED_EVENT_ONLY"
frame = len(payload).to_bytes(4, "big") + payload
os.write(fd, frame[:3])
time.sleep(0.05)
os.write(fd, frame[3:])
sys.stdout.write("TERMINAL_OUTPUT_ONLY\n")
sys.stdout.flush()
os.close(fd)
sys.exit(0)
)";

// A frame header that declares 65,536 payload bytes, more than a frame may hold.
const std::string_view malformedEventFixtureScript = R"(import os, sys
fd = int(os.environ["TIDEWELL_EVENT_FD"])
os.write(fd, b"\x00\x01\x00\x00")
sys.stdout.write("CHANNEL_FAILURE_OUTPUT\n")
sys.stdout.flush()
sys.exit(0)
)";

namespace {

using namespace std::chrono_literals;

constexpr char structuredEvent[] = "STRUCTURED_EVENT_ONLY";
constexpr char terminalOutput[] = "TERMINAL_OUTPUT_ONLY";
constexpr char channelFailureOutput[] = "CHANNEL_FAILURE_OUTPUT";
constexpr char channelErrorPrefix[] = "Event channel error:";
constexpr BoundedWait childExitWait{60, 50ms};

bool contains(const std::string &text, std::string_view part) { return text.find(part) != std::string::npos; }

std::unique_ptr<TerminalSession> launchFixture(const AppModel &model, std::string_view script,
                                               std::string title)
{
    auto session = std::make_unique<TerminalSession>(kit::TerminalOptions{});
    LaunchRequest request;
    request.path = "/usr/bin/python3";
    request.arguments = {"-c", std::string(script)};
    request.title = std::move(title);
    request.storageDirectory = model.storageDirectory();
    request.flags.collectEvents = true;
    session->launch(request);
    return session;
}

// Until the session has handled its child's exit (or is gone), at most 3 s.
Task<> childExit(QPointer<TerminalSession> session)
{
    Task<bool> waiting = waitBounded(childExitWait, [session] {
        return !session || (!session->hasChildProcess() && !session->isRunning());
    });
    co_await waiting;
}

const kit::SessionEvent *firstEvent(const TerminalSession &session,
                                    const std::function<bool(const std::string &)> &matches)
{
    const auto &events = session.eventLog().events();
    const auto found = std::find_if(events.begin(), events.end(),
                                    [&](const kit::SessionEvent &event) { return matches(event.message); });
    return found == events.end() ? nullptr : &*found;
}

bool isStructuredEvent(const std::string &message) { return message == structuredEvent; }

void checkStreamsOfFirstSession(const TerminalSession &session, const Check &check)
{
    check(firstEvent(session, isStructuredEvent) != nullptr,
          "fragmented helper events reach the native session");
    const std::string text = engineText(session);
    check(!contains(text, structuredEvent) && contains(text, terminalOutput),
          "event stream and terminal bytes remain separate");
    const bool logsOutput =
        firstEvent(session, [](const std::string &message) { return contains(message, terminalOutput); });
    const bool logsEnd =
        firstEvent(session, [](const std::string &message) { return message == "Session ended"; });
    check(!logsOutput && logsEnd, "Event Log retains lifecycle after exit without copying terminal output");
}

// The window's copy of the structured entry alone, caught by a sink that stands in for the
// session's clipboard writer, so nothing reaches the system clipboard.
void checkSelectedRowCopy(AppModel &model, TerminalSession &session, const Check &check)
{
    if (TerminalWindowController *controller = model.terminalController())
        controller->showEventLog();
    TerminalWindowController *controller = model.terminalController();
    EventLogWindowController *eventLog = controller ? controller->eventLogController() : nullptr;
    const kit::SessionEvent *entry = firstEvent(session, isStructuredEvent);
    if (!eventLog || !entry)
        throw kit::ProfileError("Missing Event Log window");

    auto caught = std::make_shared<std::string>();
    session.clipboardWriter = [caught](const std::string &text) { *caught = text; };
    eventLog->selection().setIds({entry->id});
    EventLogWindow &window = eventLog->window();
    if (window.copySelection)
        window.copySelection();
    check(contains(*caught, structuredEvent) && !contains(*caught, "Session opened"),
          "Event Log copies selected rows through the isolated clipboard sink");
    window.hide();
}

} // namespace

Task<> eventLogChecks(AppModel &model, const Check &check)
{
    std::unique_ptr<TerminalSession> launched = launchFixture(model, eventFixtureScript, "Event fixture");
    QPointer<TerminalSession> first = launched.get();
    model.replace(std::move(launched), model.terminalController());
    Task<> firstExit = childExit(first);
    co_await firstExit;
    if (!first)
        throw kit::ProfileError("Missing Event Log window");
    checkStreamsOfFirstSession(*first, check);
    checkSelectedRowCopy(model, *first, check);

    const std::unique_ptr<TerminalSession> second =
        launchFixture(model, malformedEventFixtureScript, "Malformed event fixture");
    Task<> secondExit = childExit(second.get());
    co_await secondExit;
    const bool diagnosed = firstEvent(
        *second, [](const std::string &message) { return message.starts_with(channelErrorPrefix); });
    check(diagnosed && contains(engineText(*second), channelFailureOutput),
          "malformed event frames report a diagnostic without losing terminal output");
}

} // namespace app::verification
