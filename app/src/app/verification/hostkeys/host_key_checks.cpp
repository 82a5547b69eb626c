/*
 * The host-key checks (declared in core/suite_entries.h): six steps over seven fake helpers,
 * each step starting its own fixture, releasing its request with one typed "P" and waiting for
 * the sheet, then answering it one way and looking at what the helper printed.
 */
#include "app/application/app_model.h"
#include "app/session/terminal_session.h"
#include "app/verification/core/raised_sheet.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/sheet_buttons.h"
#include "app/verification/core/sheet_keyboard.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/core/synthetic_input.h"
#include "app/verification/hostkeys/host_key_fixture.h"
#include "app/window/sheets/ssh_verification_prompt_presenter.h"
#include "app/window/terminal_host_window.h"
#include "app/window/terminal_window_controller.h"

#include <QPushButton>

#include <array>
#include <string>

namespace app::verification {

namespace {

constexpr std::uint32_t pendingID = 7;
constexpr std::uint32_t staleID = 8;

// The sheet's button index and the decision the helper prints for it.
struct AcceptingButton {
    std::size_t index;
    int decision;
};
constexpr std::array<AcceptingButton, 2> acceptingButtons{{{1, 1}, {2, 2}}};

std::string hostReply(int decision) { return "HOST_REPLY:" + std::to_string(decision); }

const kit::SSHHostKeyRequest *pendingRequest(const QPointer<TerminalSession> &session)
{
    return session ? session->nativeRequests().hostKeyRequest() : nullptr;
}

void stopIfAlive(const QPointer<TerminalSession> &session)
{
    if (session && session->hasChildProcess())
        session->stop();
}

Task<ScriptFixture> startFixture(AppModel &model, bool changed, bool duplicate = false)
{
    Task<ScriptFixture> starting = hostFixture(model, changed, duplicate, std::string(hostKeyFixtureHost));
    co_return co_await starting;
}

Task<QPointer<PromptSheet>> releaseAndWaitForSheet(const ScriptFixture &fixture)
{
    releaseFixture(fixture);
    Task<QPointer<PromptSheet>> waiting = waitForHostKeySheet(fixture.controller);
    co_return co_await waiting;
}

// A fixture started and released, with the sheet its request raised.
Task<RaisedSheet> raiseSheet(AppModel &model, bool changed)
{
    Task<ScriptFixture> starting = startFixture(model, changed);
    const ScriptFixture fixture = co_await starting;
    Task<QPointer<PromptSheet>> waiting = releaseAndWaitForSheet(fixture);
    const QPointer<PromptSheet> sheet = co_await waiting;
    co_return RaisedSheet{fixture, sheet};
}

bool ownedWithCancelDefault(const PromptSheet &sheet, const QPointer<TerminalWindowController> &controller)
{
    QWidget *window = controller ? controller->window() : nullptr;
    QPushButton *first = sheet.buttons().empty() ? nullptr : sheet.buttons().front();
    return sheet.parentWidget() == window && sheet.message() == QStringLiteral("Verify SSH host key") &&
           defaultSheetButton(sheet) == first;
}

bool staleDecisionRefused(const QPointer<TerminalSession> &session)
{
    if (!session ||
        session->nativeRequests().respondToHostKey(staleID, kit::SSHHostKeyDecision::trustAndConnect))
        return false;
    const kit::SSHHostKeyRequest *pending = pendingRequest(session);
    return pending && pending->id == pendingID;
}

// A key that must cancel the sheet, and the sentences of its two checks.
struct CancelKey {
    int code;
    std::string focusSentence;
    std::string cancelSentence;
};

// The sheet focused, the key pressed, the helper reaped: it must have printed the cancel.
Task<> cancelWithKey(const ScriptFixture &fixture, QPointer<PromptSheet> sheet, CancelKey key,
                     const Check &check)
{
    Task<bool> focusing = focusSheet(sheet);
    check(co_await focusing, key.focusSentence);
    pressSheetKey(sheet, key.code);
    Task<> reaping = waitFixtureReaped(fixture);
    co_await reaping;
    check(fixturePrinted(fixture, hostReply(0)) && fixtureReaped(fixture), key.cancelSentence);
    stopIfAlive(fixture.session);
}

Task<> returnCancelsUnknownKey(AppModel &model, const Check &check)
{
    Task<ScriptFixture> starting = startFixture(model, false);
    const ScriptFixture fixture = co_await starting;
    check(!pendingRequest(fixture.session) && !fixtureSheetShown(fixture),
          "terminal prompt text alone cannot create a native host-key decision");
    Task<QPointer<PromptSheet>> waiting = releaseAndWaitForSheet(fixture);
    const QPointer<PromptSheet> sheet = co_await waiting;
    check(sheet && ownedWithCancelDefault(*sheet, fixture.controller),
          "unknown-host sheet belongs to its terminal and defaults to Cancel");
    check(staleDecisionRefused(fixture.session),
          "a stale native decision cannot accept the pending host key");
    Task<> cancelling = cancelWithKey(fixture, sheet,
                                      {keyCode::returnKey, "host-key sheet owns keyboard focus before Return",
                                       "Return cancels the native host-key sheet and reaps its helper"},
                                      check);
    co_await cancelling;
}

Task<> escapeCancelsChangedKey(AppModel &model, const Check &check)
{
    Task<RaisedSheet> raising = raiseSheet(model, true);
    const auto [fixture, sheet] = co_await raising;
    check(sheet && sheet->style() == SheetStyle::critical &&
              sheet->message() == QStringLiteral("SSH host key changed"),
          "typed upstream warning selects the changed-key alert");
    Task<> cancelling = cancelWithKey(fixture, sheet,
                                      {keyCode::escape, "changed-key sheet owns keyboard focus before Escape",
                                       "Escape cancels changed-key verification"},
                                      check);
    co_await cancelling;
}

Task<> acceptingButtonsSendTheirDecisions(AppModel &model, const Check &check)
{
    for (const AcceptingButton &button : acceptingButtons) {
        Task<RaisedSheet> raising = raiseSheet(model, false);
        const auto [fixture, sheet] = co_await raising;
        const bool pressed = pressedSheetButton(sheet, button.index);
        Task<> reaping = waitFixtureReaped(fixture);
        co_await reaping;
        check(pressed && fixturePrinted(fixture, hostReply(button.decision)) &&
                  !pendingRequest(fixture.session),
              "native host-key button " + std::to_string(button.index) + " sends its request-bound decision");
        if (fixture.session)
            fixture.session->stop();
    }
}

Task<> decisionReachesItsOwner(AppModel &model, const Check &check)
{
    Task<RaisedSheet> raising = raiseSheet(model, false);
    const RaisedSheet raised = co_await raising;
    Task<bool> pressing = pressedBesideRunningTerminal(model, raised, 1);
    const bool beside = co_await pressing;
    check(beside && fixturePrinted(raised.fixture, hostReply(1)),
          "a host-key decision affects its owner while another terminal remains running");
}

Task<> stopDismissesTheSheet(AppModel &model, const Check &check)
{
    Task<RaisedSheet> raising = raiseSheet(model, false);
    const RaisedSheet raised = co_await raising;
    Task<bool> stopping = stopDismissedSheet(raised.fixture);
    const bool dismissed = co_await stopping;
    check(dismissed, "disconnect dismisses an outstanding host-key sheet and reaps its helper");
}

Task<> repeatedRequestFailsClosed(AppModel &model, const Check &check)
{
    Task<ScriptFixture> starting = startFixture(model, false, true);
    const ScriptFixture fixture = co_await starting;
    releaseFixture(fixture);
    Task<> reaping = waitFixtureReaped(fixture);
    co_await reaping;
    const bool logged = fixture.session &&
                        fixture.session->eventLog().text().find("Unexpected or stale") != std::string::npos;
    check(fixtureReaped(fixture) && !fixtureSheetShown(fixture) && logged,
          "duplicate private requests fail closed without leaving a stale sheet");
}

} // namespace

Task<> hostKeyChecks(AppModel &model, const Check &check)
{
    using Step = Task<> (*)(AppModel &, const Check &);
    for (const Step step :
         {returnCancelsUnknownKey, escapeCancelsChangedKey, acceptingButtonsSendTheirDecisions,
          decisionReachesItsOwner, stopDismissesTheSheet, repeatedRequestFailsClosed}) {
        Task<> running = step(model, check);
        co_await running;
    }
    model.disconnectAll();
}

} // namespace app::verification
