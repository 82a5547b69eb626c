/*
 * The live connection-options checks (live_connection_options_checks.h): each case reads the
 * session of the window it opened once, and its sheets at every poll.
 */
#include "app/verification/algorithms/live_connection_options_checks.h"

#include "app/application/app_model.h"
#include "app/session/session_workspace.h"
#include "app/session/terminal_session.h"
#include "app/verification/algorithms/connection_options_fixture.h"
#include "app/verification/core/fixture_constants.h"
#include "app/verification/core/require.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/sheet_buttons.h"
#include "app/verification/core/ssh_session_wait.h"
#include "app/window/sheets/prompt_sheet.h"
#include "app/window/sheets/ssh_verification_prompt_presenter.h"
#include "app/window/terminal_window_controller.h"

#include "kit/base/profile_error.h"
#include "kit/records/connection_profile.h"

#include <QPointer>

#include <algorithm>
#include <array>
#include <string>

namespace app::verification {

namespace {

using namespace std::chrono_literals;

constexpr BoundedWait hostKeyWait{200, 20ms};
constexpr BoundedWait readyWait{300, 20ms};
constexpr BoundedWait endWait{300, 20ms};
constexpr std::size_t connectOnce = 1;
constexpr std::size_t hostKeyButtons = 3;
constexpr char hostKeyMissing[] = "Missing fixture host-key request";
constexpr std::array<const char *, 3> connectionPages{"Connection", "Connection/SSH/Auth",
                                                      "Connection/SSH/TTY"};
// The server's printf assembles the marker, so the echoed line never holds one.
constexpr std::string_view probe = "printf '\\n'; if test -t 0; then printf 'REMOTE_%s_YES\\n' PTY; else "
                                   "printf 'REMOTE_%s_NO\\n' PTY; fi; exit\r";

std::string said(bool value) { return value ? "true" : "false"; }

kit::ConnectionProfile caseProfile(const ConnectionOptionsFixture &fixture, bool remotePTY)
{
    kit::ConnectionProfile profile("PTY fixture", kit::ConnectionKind::ssh, fixture.host, fixture.port,
                                   kFixtureUser, fixture.privateKeyPath, 9600);
    profile.closeOnExit = kit::CloseOnExit::never;
    kit::ConnectionOptions options;
    options.allocatePTY = remotePTY;
    options.agentAuthentication = kit::AgentAuthentication::disabled;
    options.addressFamily = fixture.addressFamily();
    profile.setConnectionOptions(options);
    return profile;
}

bool running(const QPointer<TerminalSession> &session) { return session && session->isRunning(); }

bool shellStarted(const QPointer<TerminalSession> &session)
{
    if (!session)
        return false;
    const auto &events = session->eventLog().events();
    return std::any_of(events.begin(), events.end(), [](const kit::SessionEvent &event) {
        return event.message == "Started a shell/command";
    });
}

Task<> waitFor(BoundedWait wait, std::function<bool()> done)
{
    Task<bool> waiting = waitBounded(wait, std::move(done));
    co_await waiting;
}

// "Connect Once" on the host-key sheet; an algorithm warning in its place is no host-key request.
Task<> connectOnceToUnknownHost(QPointer<TerminalWindowController> controller,
                                QPointer<TerminalSession> session)
{
    Task<> shown = waitFor(hostKeyWait, [controller, session] {
        return !controller || controller->verificationPrompts().alert() || !running(session);
    });
    co_await shown;
    PromptSheet *sheet = controller ? controller->verificationPrompts().alert() : nullptr;
    require(sheet && !controller->verificationPrompts().isAlgorithmWarning() &&
                sheet->buttons().size() == hostKeyButtons,
            hostKeyMissing);
    pressSheetButton(*sheet, connectOnce);
}

// Every authentication sheet on the way, the helper's closing question among them, continued
// with empty fields.
Task<> waitForShell(QPointer<TerminalWindowController> controller, QPointer<TerminalSession> session)
{
    Task<> ready = waitFor(readyWait, [controller, session] {
        if (shellStarted(session) || !running(session))
            return true;
        if (controller)
            continueWithEmptyFields(*controller);
        return false;
    });
    co_await ready;
    if (!shellStarted(session))
        throw kit::ProfileError("Interactive fixture did not become ready: " +
                                (session ? sessionDiagnostics(*session) : std::string()));
}

bool offersConnectionPages(const AppModel &model)
{
    return std::any_of(connectionPages.begin(), connectionPages.end(),
                       [&model](const char *page) { return model.categoryAvailable(page); });
}

Task<> runCase(AppModel &model, const ConnectionOptionsFixture &fixture, bool remotePTY, const Check &check)
{
    check(model.connect(caseProfile(fixture, remotePTY)),
          "actual app launches " + fixture.host + " with remote PTY " + said(remotePTY));
    const QPointer<TerminalWindowController> controller = model.terminalController();
    require(!controller.isNull(), "Missing live connection fixture window");
    const QPointer<TerminalSession> session = &controller->workspace().session();

    Task<> trusted = connectOnceToUnknownHost(controller, session);
    co_await trusted;
    Task<> started = waitForShell(controller, session);
    co_await started;
    model.changeSettings();
    check(!offersConnectionPages(model), "live Change Settings cannot change connection options");
    model.cancelConfiguration();

    if (session)
        session->input(probe);
    Task<> ended = waitFor(endWait, [session] { return !session || !session->hasChildProcess(); });
    co_await ended;
    check(hasTrimmedLine(engineText(session), remotePTY ? "REMOTE_PTY_YES" : "REMOTE_PTY_NO"),
          "server observes remote PTY " + said(remotePTY) + " through actual AppModel.connect");
    check(session && !session->hasChildProcess(), "live connection options helper reaped");
}

} // namespace

Task<> liveConnectionOptionsChecks(AppModel &model, const Check &check)
{
    const ConnectionOptionsFixture fixture = readConnectionOptionsFixture();
    for (const bool remotePTY : {true, false}) {
        Task<> running = runCase(model, fixture, remotePTY, check);
        co_await running;
    }
}

} // namespace app::verification
