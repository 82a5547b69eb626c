/*
 * The proxy check played through the window's sheets (proxy_check_completion.h). Each poll reads
 * the session's pending requests and the window's sheets afresh; a request id is handled once.
 */
#include "app/verification/forwarding/proxy_check_completion.h"

#include "app/session/session_workspace.h"
#include "app/session/terminal_session.h"
#include "app/tasks/task_sleeps.h"
#include "app/verification/core/fixture_constants.h"
#include "app/verification/core/require.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/sheet_buttons.h"
#include "app/verification/core/ssh_session_wait.h"
#include "app/window/sheets/authentication_prompt_presenter.h"
#include "app/window/sheets/prompt_sheet.h"
#include "app/window/sheets/ssh_verification_prompt_presenter.h"
#include "app/window/terminal_window_controller.h"

#include "kit/base/profile_error.h"

#include <QLineEdit>
#include <QPointer>

#include <set>

namespace app::verification {

namespace {

using namespace std::chrono_literals;
using kit::ProxyMethod;
using Scope = kit::SSHAuthenticationRequest::Scope;

constexpr int polls = 400;
constexpr auto pollPause = 25ms;
constexpr std::string_view consolePrompt = "lurne>";
constexpr std::string_view consoleCommands = "pwd\rquit\r";

// The host-key sheet's buttons, then the credential sheet's.
constexpr std::size_t hostKeyCancel = 0, connectOnce = 1, trustAndConnect = 2;
constexpr std::size_t credentialContinue = 0, credentialCancel = 1;

bool contains(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

void typeInto(const QPointer<QLineEdit> &field, const char *text)
{
    if (field)
        field->setText(QString::fromUtf8(text));
}

// One call's state: what it answered, and the requests it has handled.
class ProxyCheckRun {
public:
    ProxyCheckRun(TerminalWindowController &controller, const ProxyFixture &fixture, ProxyMethod method,
                  std::int64_t port, ProxyCheck check)
        : controller_(&controller), session_(&controller.workspace().session()), fixture_(fixture),
          method_(method), port_(port), check_(check)
    {
    }

    bool running() const { return session_ && session_->hasChildProcess(); }

    void poll()
    {
        answerHostKey();
        answerCredentials();
        typeConsoleCommands();
    }

    ProxyCheckOutcome outcome() const
    {
        return {session_ && !session_->hasChildProcess(), session_ ? engineText(*session_) : std::string(),
                session_ ? session_->eventLog().text() : std::string(), flags_};
    }

    std::string state() const { return session_ ? session_->state() : std::string(); }

private:
    bool firstTime(std::uint32_t id) { return handled_.insert(id).second; }

    void answerHostKey()
    {
        const kit::SSHHostKeyRequest *request =
            session_ ? session_->nativeRequests().hostKeyRequest() : nullptr;
        PromptSheet *sheet = controller_ ? controller_->verificationPrompts().alert() : nullptr;
        if (!request || !sheet || !firstTime(request->id))
            return;
        const bool jump = request->isJumpHost;
        const std::int64_t port = jump ? port_ : fixture_.port;
        const std::string &fingerprint = jump ? fixture_.jumpFingerprint : fixture_.fingerprint;
        require(request->port == port && showsFingerprint(session_, fingerprint) &&
                    (!jump || method_ == ProxyMethod::sshJump),
                "Unexpected proxy host-key identity");
        if (!jump) {
            pressSheetButton(*sheet, connectOnce);
            flags_.destinationKey = true;
            return;
        }
        const std::size_t button = check_ == ProxyCheck::cancel      ? hostKeyCancel
                                   : check_ == ProxyCheck::trustJump ? trustAndConnect
                                                                     : connectOnce;
        pressSheetButton(*sheet, button);
        flags_.jumpKey = true;
    }

    void answerCredentials()
    {
        const kit::SSHAuthenticationRequest *pending =
            session_ ? session_->nativeRequests().authenticationRequest() : nullptr;
        PromptSheet *sheet = controller_ ? controller_->authenticationPrompts().alert() : nullptr;
        if (!pending || !sheet || !firstTime(pending->id))
            return;
        const kit::SSHAuthenticationRequest request = *pending;
        if (request.scope == Scope::destination) {
            require(!request.toServer, "Unexpected destination credential request");
            pressSheetButton(*sheet, credentialContinue);
            return;
        }
        const bool jump = method_ == ProxyMethod::sshJump;
        require(request.scope == (jump ? Scope::jumpHost : Scope::proxy) &&
                    contains(sheet->informativeText().toStdString(), "127.0.0.1:" + std::to_string(port_)),
                "Native authentication is missing the proxy identity");
        const std::vector<QPointer<QLineEdit>> fields = controller_->authenticationPrompts().fields();
        if (jump && check_ == ProxyCheck::console && request.prompts.size() == 1 && request.prompts[0].echo &&
            fields.size() == 1) {
            typeInto(fields[0], kJumpUser);
            flags_.userTyped = true;
            pressSheetButton(*sheet, credentialContinue);
            return;
        }
        require(!fields.empty() && fields.back() && fields.back()->echoMode() != QLineEdit::Normal,
                "Proxy password field must be secure");
        if (jump)
            typeJumpSecret(request, fields);
        else
            typeProxyCredentials(fields);
        flags_.secretTyped = true;
        pressSheetButton(*sheet, check_ == ProxyCheck::cancel ? credentialCancel : credentialContinue);
    }

    void typeJumpSecret(const kit::SSHAuthenticationRequest &request,
                        const std::vector<QPointer<QLineEdit>> &fields)
    {
        require(fields.size() == 1, "Saved jump username was not applied");
        // A key's passphrase stays with the helper; a password goes to the jump host.
        const bool keyLogin = fixture_.jumpKeyPath.has_value();
        require(request.toServer != keyLogin, "Jump key passphrase must be a local response");
        typeInto(fields[0], keyLogin ? kJumpPassphrase : kJumpPassword);
    }

    void typeProxyCredentials(const std::vector<QPointer<QLineEdit>> &fields)
    {
        require(fields.size() == 2, "Expected a proxy username and password");
        typeInto(fields[0], kProxyUser);
        typeInto(fields[1], check_ == ProxyCheck::wrongPassword ? kDeclinedProxyPassword : kProxyPassword);
    }

    void typeConsoleCommands()
    {
        if (check_ != ProxyCheck::console || flags_.quitTyped || !session_ ||
            !contains(engineText(*session_), consolePrompt))
            return;
        session_->input(consoleCommands);
        flags_.quitTyped = true;
    }

    QPointer<TerminalWindowController> controller_;
    QPointer<TerminalSession> session_;
    ProxyFixture fixture_;
    ProxyMethod method_;
    std::int64_t port_;
    ProxyCheck check_;
    ProxyCheckFlags flags_;
    std::set<std::uint32_t> handled_;
};

} // namespace

Task<> finishProxyCheck(TerminalWindowController &controller, const ProxyFixture &fixture, ProxyMethod method,
                        std::int64_t port, ProxyCheck check, WaitSleep sleep)
{
    if (!sleep)
        sleep = sleepFor;
    ProxyCheckRun run(controller, fixture, method, port, check);
    for (int poll = 0; poll < polls && run.running(); ++poll) {
        run.poll();
        Task<> pause = sleep(pollPause);
        co_await pause;
    }
    const ProxyCheckOutcome outcome = run.outcome();
    if (!proxyCheckHolds(check, method, outcome))
        throw kit::ProfileError(proxyCheckFailure(check, method, run.state(), outcome));
}

} // namespace app::verification
