/*
 * The live authentication checks (live_authentication_checks.h): the Continue attempt, then the
 * Cancel attempt, each on its own terminal window, reading the window's sheets and its session
 * afresh at every poll.
 */
#include "app/verification/forwarding/live_authentication_checks.h"

#include "app/application/app_model.h"
#include "app/session/session_workspace.h"
#include "app/session/terminal_session.h"
#include "app/verification/core/fixture_constants.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/sheet_buttons.h"
#include "app/verification/core/ssh_session_wait.h"
#include "app/verification/forwarding/live_authentication_fixture.h"
#include "app/window/sheets/authentication_prompt_presenter.h"
#include "app/window/sheets/ssh_verification_prompt_presenter.h"
#include "app/window/terminal_window_controller.h"

#include "kit/base/profile_error.h"
#include "kit/records/connection_profile.h"

#include <QLineEdit>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace app::verification {

namespace {

using namespace std::chrono_literals;

constexpr BoundedWait sheetWait{200, 20ms};
constexpr BoundedWait answerWait{100, 20ms};
constexpr BoundedWait promptWait{200, 20ms};
constexpr BoundedWait helperReapWait{200, 20ms};
constexpr std::string_view marker = "NATIVE_AUTH_APP_OK";
// The server's printf prints the marker on a line of its own; the echoed command never is one.
constexpr std::string_view markerCommand = "printf '\\nNATIVE_AUTH_APP_OK\\n'; exit\r";

// One attempt: the Continue attempt asks for the user name and goes through every sheet; the
// Cancel attempt names the user and cancels the credential sheet.
struct Attempt {
    std::string name;
    std::string user;
    int firstStep;
    int lastStep;
    std::size_t button;
};

std::vector<Attempt> attempts(LiveAuthenticationMode mode)
{
    const int last = mode == LiveAuthenticationMode::keyboardInteractive ? 3 : 2;
    return {{"Continue", "", 0, last, 0}, {"Cancel", kFixtureUser, 1, 1, 1}};
}

kit::ConnectionProfile attemptProfile(const LiveAuthenticationFixture &fixture, const Attempt &attempt)
{
    const std::string key =
        fixture.mode == LiveAuthenticationMode::encryptedKey ? fixture.privateKeyPath : "";
    kit::ConnectionProfile profile("Real authentication fixture", kit::ConnectionKind::ssh, "127.0.0.1",
                                   fixture.port, attempt.user, key, 9600);
    profile.closeOnExit = kit::CloseOnExit::never;
    return profile;
}

bool contains(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

std::string eventLogText(const QPointer<TerminalSession> &session)
{
    return session ? session->eventLog().text() : std::string();
}

bool accessGranted(const QPointer<TerminalSession> &session)
{
    if (!session)
        return false;
    const auto &events = session->eventLog().events();
    return std::any_of(events.begin(), events.end(), [](const kit::SessionEvent &event) {
        return contains(event.message, "Access granted");
    });
}

Task<bool> waitFor(BoundedWait wait, std::function<bool()> condition)
{
    Task<bool> waiting = waitBounded(wait, std::move(condition));
    co_return co_await waiting;
}

Task<> acceptHostKeyOnce(QPointer<TerminalWindowController> controller, QPointer<TerminalSession> session,
                         std::string fingerprint)
{
    Task<bool> shown =
        waitFor(sheetWait, [controller] { return controller && controller->verificationPrompts().alert(); });
    co_await shown;
    PromptSheet *sheet = controller ? controller->verificationPrompts().alert() : nullptr;
    if (!sheet || !showsFingerprint(session, fingerprint))
        throw kit::ProfileError("Real authentication host-key verification missing");
    pressSheetButton(*sheet, 1);
}

// One authentication sheet: checked, answered with the step's values through `button`, and its
// fields found empty once its request is gone.
Task<> answerStep(QPointer<TerminalWindowController> controller, QPointer<TerminalSession> session,
                  const LiveAuthenticationFixture &fixture, int step, std::size_t button, const Check &check)
{
    Task<bool> shown = waitFor(
        sheetWait, [controller] { return controller && controller->authenticationPrompts().alert(); });
    co_await shown;
    PromptSheet *sheet = controller ? controller->authenticationPrompts().alert() : nullptr;
    const kit::SSHAuthenticationRequest *pending =
        session ? session->nativeRequests().authenticationRequest() : nullptr;
    const std::string number = std::to_string(step);
    if (!sheet || !pending)
        throw kit::ProfileError("Real authentication sheet missing at step " + number);
    const kit::SSHAuthenticationRequest request = *pending;
    const LiveAuthenticationStep row = liveAuthenticationStep(fixture.mode, step);
    const std::vector<QPointer<QLineEdit>> fields = controller->authenticationPrompts().fields();
    if (fields.size() != row.answers.size())
        throw kit::ProfileError("Unexpected real authentication response count");

    check(matchesStep(request, row) &&
              contains(sheet->informativeText().toStdString(), "127.0.0.1:" + std::to_string(fixture.port)),
          "real native authentication step " + number +
              " retains server identity, upstream origin, destination and echo");
    for (std::size_t k = 0; k < fields.size(); ++k)
        if (fields[k])
            fields[k]->setText(QString::fromStdString(row.answers[k]));
    pressSheetButton(*sheet, button);
    Task<bool> answered = waitFor(answerWait, [session, id = request.id] {
        const kit::SSHAuthenticationRequest *now =
            session ? session->nativeRequests().authenticationRequest() : nullptr;
        return !now || now->id != id;
    });
    co_await answered;
    // A field that went with its sheet is empty.
    check(std::all_of(fields.begin(), fields.end(),
                      [](const QPointer<QLineEdit> &field) { return !field || field->text().isEmpty(); }),
          "real native authentication step " + number + " clears its response fields");
}

bool secretFree(const QPointer<TerminalSession> &session, const std::filesystem::path &storage)
{
    const std::string log = eventLogText(session);
    const std::string text = engineText(session);
    for (const std::string &secret : liveAuthenticationSecrets())
        if (contains(log, secret) || contains(text, secret))
            return false;
    std::error_code error;
    return !std::filesystem::exists(storage / "sshhostkeys", error) && !error;
}

Task<> runAttempt(AppModel &model, const LiveAuthenticationFixture &fixture, const Attempt &attempt,
                  const Check &check)
{
    if (!model.connect(attemptProfile(fixture, attempt)))
        throw kit::ProfileError(model.connectionError().value_or("Real native authentication launch failed"));
    const QPointer<TerminalWindowController> controller = model.terminalController();
    if (!controller)
        throw kit::ProfileError("Missing real authentication window");
    const QPointer<TerminalSession> session = &controller->workspace().session();

    Task<> accepting = acceptHostKeyOnce(controller, session, fixture.fingerprint);
    co_await accepting;
    for (int step = attempt.firstStep; step <= attempt.lastStep; ++step) {
        Task<> answering = answerStep(controller, session, fixture, step, attempt.button, check);
        co_await answering;
    }
    const bool continued = attempt.button == 0;
    if (continued) {
        Task<bool> prompted =
            waitFor(promptWait, [session] { return contains(engineText(session), fixtureShellPrompt); });
        co_await prompted;
        if (session)
            session->input(markerCommand);
    }
    Task<bool> reaped = waitFor(helperReapWait, [session] {
        return session && !session->hasChildProcess() && !session->isRunning();
    });
    co_await reaped;

    const bool ended = session && !session->hasChildProcess();
    const bool outcome = continued ? hasExactLine(engineText(session), marker) : !accessGranted(session);
    check(ended && outcome, "real native authentication " + attempt.name + " completes and reaps its helper");
    check(secretFree(session, model.storageDirectory()),
          "real native authentication preserves secret-free output and accept-once trust");
    if (session)
        session->stop();
}

} // namespace

Task<> liveAuthenticationChecks(AppModel &model, const Check &check)
{
    const LiveAuthenticationFixture fixture = readLiveAuthenticationFixture();
    for (const Attempt &attempt : attempts(fixture.mode)) {
        Task<> running = runAttempt(model, fixture, attempt, check);
        co_await running;
    }
}

} // namespace app::verification
