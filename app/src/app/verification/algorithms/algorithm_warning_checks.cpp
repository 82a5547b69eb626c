/*
 * The algorithm-warning checks (declared in core/suite_entries.h): four phases over seven fake
 * helpers and one local terminal, each fixture released with one typed "P"; the sheet is
 * answered by key, by button or by stopping the session, and the misbehaving helpers must end
 * their sessions with no sheet left.
 */
#include "app/application/app_model.h"
#include "app/session/terminal_session.h"
#include "app/verification/algorithms/algorithm_warning_fixture.h"
#include "app/verification/core/raised_sheet.h"
#include "app/verification/core/report_text.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/sheet_buttons.h"
#include "app/verification/core/sheet_keyboard.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/core/synthetic_input.h"
#include "app/window/sheets/ssh_verification_prompt_presenter.h"
#include "app/window/terminal_host_window.h"
#include "app/window/terminal_window_controller.h"

#include <QPushButton>

#include <array>
#include <string>

namespace app::verification {

namespace {

constexpr std::uint32_t pendingID = 17;
constexpr std::uint32_t staleID = 18;
constexpr std::size_t continueOnce = 1;

// A helper that misbehaves, and whether its session was launched to answer warnings at all.
struct Misbehaviour {
    AlgorithmFixtureFaults faults;
    bool allowed;
};
constexpr std::array<Misbehaviour, 3> misbehaviours{{
    {{.duplicate = true, .channelLoss = false}, true},
    {{.duplicate = false, .channelLoss = true}, true},
    {{.duplicate = false, .channelLoss = false}, false},
}};

// The sentence of a phase-one check, completed with the warning kind.
std::string ofKind(std::string_view sentence, bool cached)
{
    return std::string(sentence) + "(" + truthText(cached) + ")";
}

// The key name, then the sentence (the literals kept whole for gcc 12's bounds warning).
std::string cancelSentence(bool cached)
{
    return cached ? "Escape cancels a native algorithm warning" : "Return cancels a native algorithm warning";
}

std::string failClosedSentence(const Misbehaviour &variant)
{
    return "duplicate/lost/unrequested algorithm warnings fail closed (" +
           truthText(variant.faults.duplicate) + "," + truthText(variant.faults.channelLoss) + "," +
           truthText(variant.allowed) + ")";
}

const kit::SSHAlgorithmWarning *pendingWarning(const QPointer<TerminalSession> &session)
{
    return session ? session->nativeRequests().algorithmWarning() : nullptr;
}

bool ownsTerminalWithFixedActions(const PromptSheet &sheet,
                                  const QPointer<TerminalWindowController> &controller, bool cached)
{
    const std::vector<QPushButton *> &buttons = sheet.buttons();
    const QString message =
        cached ? QStringLiteral("Weak cached SSH host key") : QStringLiteral("SSH algorithm warning");
    return sheet.style() == SheetStyle::critical && sheet.message() == message && buttons.size() == 2 &&
           buttons[0]->text() == QStringLiteral("Cancel") &&
           buttons[1]->text() == QStringLiteral("Continue Once") &&
           sheet.informativeText().contains(QString::fromUtf8(algorithmFixtureIdentity.data(),
                                                              qsizetype(algorithmFixtureIdentity.size()))) &&
           controller && sheet.parentWidget() == controller->window();
}

bool staleAnswerRefused(const QPointer<TerminalSession> &session)
{
    if (!session || session->nativeRequests().respondToAlgorithmWarning(staleID, true))
        return false;
    const kit::SSHAlgorithmWarning *pending = pendingWarning(session);
    return pending && pending->id == pendingID;
}

bool cancelIsDefault(const QPointer<PromptSheet> &sheet)
{
    if (!sheet)
        return false;
    QPushButton *first = sheet->buttons().empty() ? nullptr : sheet->buttons().front();
    return defaultSheetButton(*sheet) == first;
}

// Phase 1: the plain kind cancelled with Return, the cached kind with Escape.
Task<> oneWarningKind(AppModel &model, const Check &check, bool cached)
{
    Task<ScriptFixture> starting = algorithmWarningFixture(model, cached, {}, true);
    const ScriptFixture fixture = co_await starting;
    check(!pendingWarning(fixture.session) && !fixtureSheetShown(fixture),
          ofKind("terminal text alone cannot create a native algorithm warning ", cached));
    Task<RaisedSheet> raising = releaseAlgorithmWarning(fixture);
    const RaisedSheet raised = co_await raising;
    const QPointer<PromptSheet> sheet = raised.sheet;
    check(sheet && ownsTerminalWithFixedActions(*sheet, fixture.controller, cached),
          ofKind("typed algorithm warning owns its terminal, fixed identity and explicit one-time actions ",
                 cached));
    check(staleAnswerRefused(fixture.session),
          ofKind("stale algorithm warning responses cannot accept the active decision ", cached));
    Task<bool> focusing = focusSheet(sheet);
    const bool focused = co_await focusing;
    check(focused && cancelIsDefault(sheet),
          ofKind("algorithm warning has keyboard focus and a safe default ", cached));
    pressSheetKey(sheet, cached ? keyCode::escape : keyCode::returnKey);
    Task<> ending = waitFixtureReaped(fixture);
    co_await ending;
    check(fixturePrinted(fixture, "WARNING_REPLY:0") && fixtureReaped(fixture), cancelSentence(cached));
}

// Phase 2.
Task<> continueOnceAnswersItsOwner(AppModel &model, const Check &check)
{
    Task<RaisedSheet> raising = raiseAlgorithmWarning(model, false);
    const RaisedSheet raised = co_await raising;
    Task<bool> pressing = pressedBesideRunningTerminal(model, raised, continueOnce);
    const bool beside = co_await pressing;
    check(beside && fixturePrinted(raised.fixture, "WARNING_REPLY:1") && fixtureReaped(raised.fixture),
          "explicit Continue Once answers only its owning terminal");
}

// Phase 3.
Task<> stopDismissesThePendingWarning(AppModel &model, const Check &check)
{
    Task<RaisedSheet> raising = raiseAlgorithmWarning(model, false);
    const RaisedSheet raised = co_await raising;
    Task<bool> stopping = stopDismissedSheet(raised.fixture);
    const bool dismissed = co_await stopping;
    check(dismissed, "disconnect dismisses a pending algorithm warning and reaps its helper");
}

// Phase 4: the session ends each of them with no sheet left.
Task<> misbehavingHelpersFailClosed(AppModel &model, const Check &check)
{
    for (const Misbehaviour &variant : misbehaviours) {
        Task<ScriptFixture> starting = algorithmWarningFixture(model, false, variant.faults, variant.allowed);
        const ScriptFixture fixture = co_await starting;
        releaseFixture(fixture);
        Task<> ending = waitFixtureReaped(fixture);
        co_await ending;
        check(fixtureReaped(fixture) && !fixtureSheetShown(fixture), failClosedSentence(variant));
    }
}

} // namespace

Task<> algorithmWarningChecks(AppModel &model, const Check &check)
{
    for (const bool cached : {false, true}) {
        Task<> kind = oneWarningKind(model, check, cached);
        co_await kind;
    }
    using Step = Task<> (*)(AppModel &, const Check &);
    for (const Step step :
         {continueOnceAnswersItsOwner, stopDismissesThePendingWarning, misbehavingHelpersFailClosed}) {
        Task<> running = step(model, check);
        co_await running;
    }
    model.disconnectAll();
}

} // namespace app::verification
