/*
 * The live algorithm-warning checks (live_algorithm_warning_checks.h): the session of the window
 * the launch opened is read once, its sheets and requests at every poll.
 */
#include "app/verification/algorithms/live_algorithm_warning_checks.h"

#include "app/application/app_model.h"
#include "app/session/session_workspace.h"
#include "app/session/terminal_session.h"
#include "app/verification/algorithms/live_algorithm_warning_fixture.h"
#include "app/verification/core/fixture_constants.h"
#include "app/verification/core/helper_default_settings.h"
#include "app/verification/core/require.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/sheet_buttons.h"
#include "app/verification/core/ssh_session_wait.h"
#include "app/window/sheets/prompt_sheet.h"
#include "app/window/sheets/ssh_verification_prompt_presenter.h"
#include "app/window/terminal_window_controller.h"

#include "kit/base/profile_error.h"
#include "kit/records/connection_profile.h"
#include "kit/trust/host_key_trust_store.h"

#include <QPointer>

#include <string>

namespace app::verification {

namespace {

using namespace std::chrono_literals;

constexpr BoundedWait stepWait{200, 20ms};
constexpr std::string_view marker = "NATIVE_ALGORITHM_APP_OK";
// The server's printf puts the marker on a line of its own; the echoed command never is one.
constexpr std::string_view markerCommand = "printf '\\nNATIVE_ALGORITHM_APP_OK\\n'; exit\r";
constexpr std::size_t continueOnce = 1;
constexpr std::size_t connectOnce = 1;
constexpr std::size_t hostKeyButtons = 3;

kit::ConnectionProfile fixtureProfile(const LiveAlgorithmFixture &fixture)
{
    kit::ConnectionProfile profile("Real algorithm warning fixture", kit::ConnectionKind::ssh, "127.0.0.1",
                                   fixture.login.port, kFixtureUser, fixture.login.privateKeyPath, 9600);
    profile.closeOnExit = kit::CloseOnExit::never;
    return profile;
}

Task<> waitFor(std::function<bool()> condition)
{
    Task<bool> waiting = waitBounded(stepWait, std::move(condition));
    co_await waiting;
}

PromptSheet *verificationSheet(const QPointer<TerminalWindowController> &controller)
{
    return controller ? controller->verificationPrompts().alert() : nullptr;
}

bool isWarningSheet(const QPointer<TerminalWindowController> &controller)
{
    return verificationSheet(controller) && controller->verificationPrompts().isAlgorithmWarning();
}

// The kind the fixture's case raises, and the identity the session fixed at launch.
bool warnsOfFixture(const QPointer<TerminalSession> &session, const PromptSheet &sheet,
                    const LiveAlgorithmFixture &fixture)
{
    using Kind = kit::SSHAlgorithmWarning::Kind;
    const kit::SSHAlgorithmWarning *warning =
        session ? session->nativeRequests().algorithmWarning() : nullptr;
    const Kind expected = fixture.cachedKeyCase ? Kind::weakCachedHostKey : Kind::weakAlgorithm;
    const QString identity = QStringLiteral("127.0.0.1:%1").arg(fixture.login.port);
    return warning && warning->kind == expected && sheet.informativeText().contains(identity);
}

// Check 1, then Continue Once.
Task<> continuePastWarning(QPointer<TerminalWindowController> controller, QPointer<TerminalSession> session,
                           const LiveAlgorithmFixture &fixture, const Check &check)
{
    Task<> shown = waitFor([controller] { return verificationSheet(controller) != nullptr; });
    co_await shown;
    require(isWarningSheet(controller), "Native algorithm warning missing");
    PromptSheet &sheet = *verificationSheet(controller);
    check(warnsOfFixture(session, sheet, fixture),
          "real native algorithm warning preserves its typed kind and fixed server identity");
    pressSheetButton(sheet, continueOnce);
}

// Connect Once, which stores no trust, on the sheet of the fixture's own key.
Task<> connectOnceToFixtureKey(QPointer<TerminalWindowController> controller,
                               QPointer<TerminalSession> session, const std::string &fingerprint)
{
    Task<> shown = waitFor([controller, session] {
        return session && session->nativeRequests().hostKeyRequest() && verificationSheet(controller);
    });
    co_await shown;
    PromptSheet *sheet = verificationSheet(controller);
    require(sheet && !controller->verificationPrompts().isAlgorithmWarning() &&
                sheet->buttons().size() == hostKeyButtons && showsFingerprint(session, fingerprint),
            "Host-key verification after algorithm warning missing");
    pressSheetButton(*sheet, connectOnce);
}

std::string readDefaultSettings(const std::filesystem::path &storage)
{
    const std::filesystem::path file = helperDefaultSettingsFile(storage);
    std::optional<std::string> text = readWholeFile(file.string());
    require(text.has_value(), "Cannot read " + file.string());
    return std::move(*text);
}

// Checks 2 to 4, once the helper has gone.
void checkOutcome(const AppModel &model, const QPointer<TerminalSession> &session,
                  const LiveAlgorithmFixture &fixture, const Check &check)
{
    check(session && !session->hasChildProcess() && hasTrimmedLine(engineText(session), marker),
          "real native Continue Once reaches authenticated output and reaps the helper");
    const std::filesystem::path &storage = model.storageDirectory();
    check(readDefaultSettings(storage) == fixture.preferences,
          "native algorithm acceptance leaves saved algorithm preferences unchanged");
    const std::optional<std::string> trust =
        readWholeFile((storage / kit::HostKeyTrustStore::trustFileName).string());
    check(trust == fixture.cachedKey, "native algorithm acceptance leaves host-key trust unchanged");
}

} // namespace

Task<> liveAlgorithmWarningChecks(AppModel &model, const Check &check)
{
    const LiveAlgorithmFixture fixture = readLiveAlgorithmFixture(model.storageDirectory());
    seedLiveAlgorithmFixture(model.storageDirectory(), fixture);
    if (!model.connect(fixtureProfile(fixture)) || !model.terminalController())
        throw kit::ProfileError(model.connectionError().value_or("Algorithm fixture launch failed"));
    const QPointer<TerminalWindowController> controller = model.terminalController();
    const QPointer<TerminalSession> session = &controller->workspace().session();

    Task<> warned = continuePastWarning(controller, session, fixture, check);
    co_await warned;
    if (!fixture.cachedKeyCase) {
        Task<> trusted = connectOnceToFixtureKey(controller, session, fixture.login.fingerprint);
        co_await trusted;
    }
    Task<> continued = continueToFixtureShell(controller, session, std::string(markerCommand),
                                              "Anti-spoof continuation after algorithm warning missing");
    co_await continued;
    Task<> ended =
        waitFor([session] { return !session || (!session->isRunning() && !session->hasChildProcess()); });
    co_await ended;

    checkOutcome(model, session, fixture, check);
    if (session)
        session->stop();
}

} // namespace app::verification
