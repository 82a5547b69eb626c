/*
 * The live transport preference checks (live_transport_preferences_checks.h): the window and
 * its session are taken once after the launch and read afresh at every pass of the three waits.
 */
#include "app/verification/protocols/live_transport_preferences_checks.h"

#include "app/application/app_model.h"
#include "app/session/session_workspace.h"
#include "app/session/terminal_session.h"
#include "app/tasks/bounded_wait.h"
#include "app/verification/core/fixture_constants.h"
#include "app/verification/core/require.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/sheet_buttons.h"
#include "app/verification/core/ssh_session_wait.h"
#include "app/window/sheets/authentication_prompt_presenter.h"
#include "app/window/sheets/ssh_verification_prompt_presenter.h"
#include "app/window/terminal_window_controller.h"

#include "kit/channel/session_event_log.h"
#include "kit/records/connection_profile.h"

#include <QPointer>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <functional>

namespace app::verification {

namespace {

using namespace std::chrono_literals;

constexpr BoundedWait hostKeyPasses{200, 20ms};
constexpr BoundedWait shellPasses{300, 20ms};
constexpr BoundedWait exitPasses{400, 20ms};

constexpr char terminalType[] = "tidewell-256_test";
// The marker names hold "%s" where DATA goes, so the echo of the line is never a marker line.
// The sleep outlasts two keepalive intervals.
constexpr char typedLine[] = "printf '\\nNATIVE_%s_TERM=%s\\n' DATA \"$TERM\"; sleep 2.3; "
                             "printf '\\nNATIVE_%s_DONE\\n' DATA; exit\r";
constexpr char termMarker[] = "NATIVE_DATA_TERM=tidewell-256_test";
constexpr char doneMarker[] = "NATIVE_DATA_DONE";
constexpr char shellStarted[] = "Started a shell/command";
constexpr std::array<const char *, 3> closedPages{"Connection", "Connection/Data", "Connection/SSH"};

constexpr char launchFailed[] = "Actual transport preferences launch failed";
constexpr char hostKeyMissing[] = "Actual transport fixture host key missing";
constexpr char unexpectedChallenge[] = "Unexpected transport fixture authentication challenge";

using Session = QPointer<TerminalSession>;
using Controller = QPointer<TerminalWindowController>;

kit::ConnectionProfile liveProfile(const LoginFixture &fixture)
{
    kit::ConnectionProfile profile("Actual transport preferences", kit::ConnectionKind::ssh, "127.0.0.1",
                                   fixture.port, kFixtureUser, fixture.privateKeyPath, 9600);
    profile.closeOnExit = kit::CloseOnExit::never;
    kit::ConnectionOptions options = profile.connectionOptions();
    options.agentAuthentication = kit::AgentAuthentication::disabled;
    options.compression = true;
    options.tcpNoDelay = false;
    options.tcpKeepalives = true;
    options.keepaliveSeconds = 1;
    options.terminalType = terminalType;
    profile.setConnectionOptions(options);
    return profile;
}

bool running(const Session &session) { return session && session->isRunning(); }

bool startedShell(const Session &session)
{
    if (!session)
        return false;
    const auto &events = session->eventLog().events();
    return std::any_of(events.begin(), events.end(),
                       [](const kit::SessionEvent &event) { return event.message == shellStarted; });
}

Task<> waitWhile(BoundedWait wait, std::function<bool()> waiting)
{
    Task<bool> passes = waitBounded(wait, [waiting = std::move(waiting)] { return !waiting(); });
    co_await passes;
}

// The sheet shows the fixture's fingerprint for the session's pending request; then "Connect
// Once", which trusts nothing.
Task<> connectOnce(Controller controller, Session session, std::string fingerprint)
{
    const auto sheetShown = [controller] { return controller && controller->verificationPrompts().alert(); };
    Task<> shown = waitWhile(hostKeyPasses, [&] { return !sheetShown() && running(session); });
    co_await shown;
    require(sheetShown() && session, hostKeyMissing);
    require(showsFingerprint(session, fingerprint), hostKeyMissing);
    pressSheetButton(*controller->verificationPrompts().alert(), 1);
}

// Only the helper's own question with one field is answered, empty, with "Continue".
void answerClosingQuestion(const Controller &controller)
{
    if (!controller)
        return;
    const AuthenticationPromptPresenter &prompts = controller->authenticationPrompts();
    require(!prompts.alert() || prompts.fields().size() == 1, unexpectedChallenge);
    answerLocalQuestion(*controller, unexpectedChallenge);
}

Task<> waitForShell(Controller controller, Session session)
{
    Task<> starting = waitWhile(shellPasses, [&] {
        if (startedShell(session) || !running(session))
            return false;
        answerClosingQuestion(controller);
        return true;
    });
    co_await starting;
    require(startedShell(session), "Actual transport shell did not start");
}

bool connectionPagesClosed(const AppModel &model)
{
    return std::none_of(closedPages.begin(), closedPages.end(),
                        [&model](const char *page) { return model.categoryAvailable(page); });
}

bool trustFileAbsent(const AppModel &model)
{
    std::error_code error;
    return !std::filesystem::exists(model.storageDirectory() / "sshhostkeys", error) && !error;
}

} // namespace

LoginFixture readTransportFixture()
{
    static const LoginFixtureRefusals refusals{
        {"Missing private transport fixture", "Transport fixture must use private temporary storage",
         "Invalid transport fixture"},
        "Invalid loopback transport fixture",
    };
    return readLoginFixture(transportFixtureVariable, refusals);
}

bool logsCompression(const kit::SessionEventLog &log)
{
    const auto &events = log.events();
    return std::any_of(events.begin(), events.end(), [](const kit::SessionEvent &event) {
        return event.message.find("zlib") != std::string::npos &&
               event.message.find("compression") != std::string::npos;
    });
}

Task<> liveTransportPreferencesChecks(AppModel &model, const Check &check)
{
    const LoginFixture fixture = readTransportFixture();
    const bool opened = model.connect(liveProfile(fixture));
    require(opened && model.terminalController(), launchFailed);
    const Controller controller = model.terminalController();
    const Session session = &controller->workspace().session();

    Task<> accepting = connectOnce(controller, session, fixture.fingerprint);
    co_await accepting;
    Task<> starting = waitForShell(controller, session);
    co_await starting;
    check(logsCompression(session->eventLog()),
          "actual app negotiates its explicit SSH compression preference");

    model.changeSettings();
    check(connectionPagesClosed(model),
          "live Change Settings blocks connection, terminal-type and compression preferences");
    model.cancelConfiguration();

    if (session)
        session->input(typedLine);
    Task<> ending = waitWhile(exitPasses, [&] { return session && session->hasChildProcess(); });
    co_await ending;
    const std::string text = engineText(session);
    check(hasTrimmedLine(text, termMarker) && hasTrimmedLine(text, doneMarker),
          "actual app sends the selected terminal type and completes an idle command");
    check(session && !session->hasChildProcess() && session->state() == "Session ended",
          "actual app transport helper exits cleanly and reaps");
    check(trustFileAbsent(model), "actual transport preferences keep once-only trust unchanged");
}

} // namespace app::verification
