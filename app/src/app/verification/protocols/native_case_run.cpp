/*
 * The Telnet and Rlogin suites' shared steps (native_case_run.h).
 */
#include "app/verification/protocols/native_case_run.h"

#include "app/application/app_model.h"
#include "app/session/session_workspace.h"
#include "app/session/terminal_session.h"
#include "app/verification/core/fixture_file.h"
#include "app/verification/core/launched_window.h"
#include "app/verification/core/profile_round_trip.h"
#include "app/verification/core/require.h"
#include "app/verification/core/selftest_support.h"
#include "app/window/sheets/authentication_prompt_presenter.h"
#include "app/window/sheets/ssh_verification_prompt_presenter.h"
#include "app/window/terminal_window_controller.h"

#include "kit/base/profile_error.h"

#include <QPointer>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

namespace app::verification {

namespace {

constexpr std::size_t fixtureLimit = 4095;
constexpr int finishPasses = 600;
constexpr std::chrono::milliseconds finishStep{20};

bool hasChild(const QPointer<TerminalSession> &session) { return session && session->hasChildProcess(); }

bool finishedCleanly(TerminalWindowController &controller, const QPointer<TerminalSession> &session,
                     const std::string &marker)
{
    return session && !session->hasChildProcess() && hasExactLine(engineText(session), marker) &&
           !controller.verificationPrompts().alert() && !controller.authenticationPrompts().alert() &&
           session->descriptor() < 0 && session->slaveGuard() < 0;
}

} // namespace

void setExplicitTransportPreferences(kit::ConnectionProfile &profile, bool compression,
                                     std::string terminalType)
{
    kit::ConnectionOptions options = profile.connectionOptions();
    options.compression = compression;
    options.tcpNoDelay = false;
    options.tcpKeepalives = true;
    options.keepaliveSeconds = 30;
    options.terminalType = std::move(terminalType);
    profile.setConnectionOptions(options);
}

namespace {

// The window the draft opened.
TerminalWindowController &connectDraft(AppModel &model, std::string_view failure)
{
    const bool opened = model.connect(model.draft());
    return launchedWindow(model, opened, failure);
}

} // namespace

std::map<std::string, std::int64_t> readFixturePorts(const char *variable, std::string_view folderPrefix,
                                                     const PrivateFixtureRefusals &refusals)
{
    const PrivateFixture fixture = readPrivateFixture(variable, folderPrefix, fixtureLimit, refusals);
    return fixture.file.fields().required<std::map<std::string, std::int64_t>>("ports");
}

Task<> runNativeCase(AppModel &model, NativeCase run)
{
    require(survivesPersistence(model, run.profile), run.persistenceFailure);
    TerminalWindowController &controller = connectDraft(model, run.connectFailure);
    co_await finishNativeCase(controller, run.handshake);
    if (run.restartEdits.empty())
        co_return;
    for (const auto &edit : run.restartEdits)
        model.updateDraft(edit);
    model.reconnect();
    require(controller.workspace().profile == run.profile, run.restartFailure);
    co_await finishNativeCase(controller, run.handshake);
}

Task<> finishNativeCase(TerminalWindowController &controller, NativeHandshake handshake)
{
    // Guarded: a Restart of the window destroys the session it replaces.
    const QPointer<TerminalSession> session = &controller.workspace().session();
    bool acknowledged = false;
    for (int pass = 0; pass < finishPasses && hasChild(session); ++pass) {
        if (!acknowledged && hasExactLine(engineText(session), handshake.marker)) {
            session->input(handshake.acknowledgement);
            acknowledged = true;
        }
        co_await pause(finishStep);
    }
    if (finishedCleanly(controller, session, handshake.marker))
        co_return;
    if (session)
        session->stop();
    throw kit::ProfileError(handshake.failure + engineText(session));
}

} // namespace app::verification
