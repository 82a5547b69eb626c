/*
 * Two Local Terminals side by side (core/suite_entries.h): the "multiple-sessions" snapshots,
 * each window with its own font, title and fed preview line, the second captured again once
 * stopped, light then dark; and multipleSessionChecks, the default self-test's group that proves
 * the windows' children, output, Session-menu target, Apply, Restart, a failed connect, a close
 * and the quit cleanup independent of one another.
 */
#include "app/application/app_model.h"
#include "app/appearance/appearance.h"
#include "app/session/session_workspace.h"
#include "app/session/terminal_session.h"
#include "app/tasks/bounded_wait.h"
#include "app/verification/core/draft_options.h"
#include "app/verification/core/key_window.h"
#include "app/verification/core/require.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/snapshot_passes.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/core/window_capture_routine.h"
#include "app/window/terminal_host_window.h"
#include "app/window/terminal_window_controller.h"

#include "kit/records/connection_profile.h"
#include "kit/records/logging_options.h"
#include "kit/records/terminal_options.h"

#include <QPointer>

#include <chrono>
#include <string>
#include <string_view>

namespace app::verification {

namespace {

using namespace std::chrono_literals;

constexpr char sessionFontName[] = "Menlo-Regular";
constexpr double secondFontSize = 18;
constexpr auto previewSettle = 250ms;
constexpr auto stoppedSettle = 300ms;
constexpr auto keySettle = 200ms;
constexpr auto closeSettle = 150ms;
constexpr BoundedWait sessionEndWait{40, 50ms};

constexpr char firstMarker[] = "FIRST_WINDOW_OUTPUT";

kit::TerminalOptions fontAndTitle(double size, std::string title)
{
    kit::TerminalOptions options;
    options.font = kit::TerminalFont{sessionFontName, size};
    options.windowTitle = std::move(title);
    return options;
}

// The first window's options with the second's font size and its own title.
kit::TerminalOptions secondWindowOptions(kit::TerminalOptions options, std::string title)
{
    if (options.font)
        options.font->size = secondFontSize;
    options.windowTitle = std::move(title);
    return options;
}

bool hasFontSize(const kit::TerminalOptions &options, double size)
{
    return options.font && options.font->size == size;
}

// A new Local Terminal with these options and no log; its window, the current one afterwards.
TerminalWindowController *openLocalTerminal(AppModel &model, const kit::TerminalOptions &options)
{
    model.localTerminal(options, kit::LoggingOptions(), nullptr);
    return model.terminalController();
}

// A preview window, fed through the model's current session when there is one.
QPointer<TerminalWindowController> openPreview(AppModel &model, const kit::TerminalOptions &options,
                                               std::string_view preview)
{
    TerminalWindowController *controller = openLocalTerminal(model, options);
    if (TerminalSession *session = model.session())
        session->feed(preview);
    return controller;
}

Task<> twoSessionPass(AppModel &model, std::string directory, Appearance appearance)
{
    setApplicationAppearance(appearance);
    const kit::TerminalOptions firstOptions = fontAndTitle(14, "First terminal");
    const QPointer<TerminalWindowController> first =
        openPreview(model, firstOptions, "Multiple sessions preview: first independent terminal.\r\n");
    const QPointer<TerminalWindowController> second =
        openPreview(model, secondWindowOptions(firstOptions, "Second terminal"),
                    "Multiple sessions preview: second independent terminal.\r\n");
    Task<> settled = pause(previewSettle);
    co_await settled;

    Task<> secondShot =
        capture(snapshotImagePath(directory, "second-session", appearance), windowOf(second), true);
    co_await secondShot;
    Task<> firstShot =
        capture(snapshotImagePath(directory, "first-session", appearance), windowOf(first), true);
    co_await firstShot;
    if (second)
        second->workspace().session().stop();
    Task<> stopped = pause(stoppedSettle);
    co_await stopped;
    Task<> endedShot =
        capture(snapshotImagePath(directory, "ended-second-session", appearance), windowOf(second), true);
    co_await endedShot;
    model.disconnectAll();
}

// The connect that the log-path validation refuses before any child starts.
kit::ConnectionProfile relativeLogProfile()
{
    kit::ConnectionProfile profile("", kit::ConnectionKind::ssh, "unused.multiple-sessions.invalid",
                                   std::nullopt, "", "", 9600);
    kit::LoggingOptions logging = profile.loggingOptions();
    logging.mode = kit::SessionLogMode::printable;
    logging.path = "relative.log";
    profile.setLoggingOptions(std::move(logging));
    return profile;
}

bool sessionRuns(const QPointer<TerminalSession> &session) { return session && session->isRunning(); }

} // namespace

Task<> multipleSessionSnapshots(AppModel &model, const std::string &directory, bool)
{
    Task<> passes = runAppearancePasses(directory, [&model, directory](Appearance appearance) {
        return twoSessionPass(model, directory, appearance);
    });
    co_await passes;
}

Task<> multipleSessionChecks(AppModel &model, const Check &check)
{
    const kit::TerminalOptions firstOptions = fontAndTitle(12, "First session");
    const QPointer<TerminalWindowController> firstWindow = openLocalTerminal(model, firstOptions);
    require(firstWindow, "Missing first session window");
    const QPointer<TerminalSession> first = &firstWindow->workspace().session();
    first->feed("FIRST_WINDOW_OUTPUT\r\n");

    const QPointer<TerminalWindowController> secondWindow =
        openLocalTerminal(model, secondWindowOptions(firstOptions, "Second session"));
    require(secondWindow, "Missing second session window");
    const TerminalWindowController *secondIdentity = secondWindow.data();
    const QPointer<TerminalSession> second = &secondWindow->workspace().session();
    second->feed("SECOND_WINDOW_OUTPUT\r\n");

    check(firstWindow != secondWindow && first->isRunning() && second->isRunning() &&
              first->hasChildProcess() && second->hasChildProcess(),
          "opening a second terminal preserves both independent PTY children");
    check(containsText(engineText(*first), firstMarker) && !containsText(engineText(*second), firstMarker),
          "terminal windows keep independent output");

    makeKeyAndFront(*firstWindow->window());
    Task<> firstKey = pause(keySettle);
    co_await firstKey;
    check(model.session() == first.data(), "key terminal becomes the Session menu target");

    model.changeSettings();
    updateDraftOptions(model, [](kit::TerminalOptions &options) { options.windowTitle = "First changed"; });
    if (secondWindow)
        makeKeyAndFront(*secondWindow->window());
    Task<> secondKey = pause(keySettle);
    co_await secondKey;
    model.applySettings();
    check(first && second && first->options().windowTitle == "First changed" &&
              second->options().windowTitle == "Second session",
          "Apply targets its original window after another terminal gains focus");

    Task<> firstEnded = stopAndWaitForEnd(first, sessionEndWait);
    co_await firstEnded;
    if (firstWindow) {
        model.activate(*firstWindow);
        model.reconnect();
    }
    const QPointer<TerminalSession> restarted = firstWindow ? &firstWindow->workspace().session() : nullptr;
    check(firstWindow && model.terminalController() == firstWindow.data() && restarted != first &&
              sessionRuns(restarted) && hasFontSize(restarted->options(), 12),
          "Restart replaces only its own window and retains that window's settings");
    check(secondWindow && &secondWindow->workspace().session() == second.data() && sessionRuns(second) &&
              hasFontSize(second->options(), secondFontSize),
          "Restart leaves another terminal and its font untouched");

    const bool connected = model.connect(relativeLogProfile());
    check(!connected && sessionRuns(restarted) && sessionRuns(second),
          "failed new connection leaves existing sessions running");

    if (secondWindow)
        secondWindow->window()->close();
    Task<> closed = pause(closeSettle);
    co_await closed;
    check(!model.isListed(secondIdentity) && sessionRuns(restarted),
          "closing one window removes only its session");

    model.disconnectAll();
    Task<bool> reaped = waitBounded(sessionEndWait, [&model] { return !anyWindowHasChild(model); });
    co_await reaped;
    check(model.runningSessions().empty() && !anyWindowHasChild(model),
          "quit cleanup disconnects and reaps all window children");
}

} // namespace app::verification
