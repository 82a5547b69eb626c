/*
 * The authentication sheet checks (declared in core/suite_entries.h): four fake helpers, each
 * raising one sheet, answered by keys, clicks and stops as a user answers it, with what each
 * helper printed read back from its terminal. Fields are held by QPointer and their text is
 * followed while they live: a field deleted with its sheet counts as emptied only when its last
 * text was empty, and a step that needs the second field skips without it.
 */
#include "app/application/app_model.h"
#include "app/session/terminal_session.h"
#include "app/verification/core/key_window.h"
#include "app/verification/core/raised_sheet.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/sheet_buttons.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/core/synthetic_input.h"
#include "app/verification/forwarding/authentication_fixture.h"
#include "app/window/sheets/authentication_prompt_presenter.h"
#include "app/window/terminal_host_window.h"
#include "app/window/terminal_window_controller.h"

#include "kit/base/profile_error.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

namespace app::verification {

namespace {

using namespace std::chrono_literals;

using Fields = std::vector<QPointer<QLineEdit>>;

constexpr BoundedWait focusWait{50, 20ms};
constexpr BoundedWait reapWait{200, 20ms};
constexpr auto keyboardPause = 500ms;
constexpr auto clickPause = 100ms;
constexpr std::uint32_t pendingID = 7;
constexpr std::uint32_t staleID = 8;
// Only ever typed into the fake helper's sheet; the checks look for it as a leak.
constexpr std::string_view fixturePassword = "throwaway-mystery";
constexpr std::string_view accountValue = "wrdsntj-sdwgxgz";

PromptSheet *alertOf(const QPointer<TerminalWindowController> &controller)
{
    return controller ? controller->authenticationPrompts().alert() : nullptr;
}

Fields fieldsOf(const QPointer<TerminalWindowController> &controller)
{
    return controller ? controller->authenticationPrompts().fields() : Fields{};
}

bool ownedBy(const QPointer<PromptSheet> &sheet, const QPointer<TerminalWindowController> &controller)
{
    return sheet && sheet->parentWidget() == windowOf(controller);
}

// The sheet's second field, where the secret goes; none when the sheet has fewer.
QPointer<QLineEdit> secondField(const Fields &fields) { return fields.size() >= 2 ? fields[1] : nullptr; }

bool isSecure(const QPointer<QLineEdit> &field) { return field && field->echoMode() == QLineEdit::Password; }

// Whether each field's last text was empty, followed from now on, so that a field the sheet took
// with it when it went still tells whether it was emptied before.
class FieldEmptiness {
public:
    explicit FieldEmptiness(const Fields &fields) : empty_(std::make_shared<std::vector<bool>>())
    {
        for (std::size_t i = 0; i < fields.size(); ++i) {
            empty_->push_back(!fields[i] || fields[i]->text().isEmpty());
            if (fields[i])
                QObject::connect(fields[i], &QLineEdit::textChanged, fields[i],
                                 [empty = empty_, i](const QString &text) { (*empty)[i] = text.isEmpty(); });
        }
    }

    bool all() const
    {
        return std::all_of(empty_->begin(), empty_->end(), [](bool empty) { return empty; });
    }

private:
    std::shared_ptr<std::vector<bool>> empty_;
};

std::string informative(const QPointer<PromptSheet> &sheet)
{
    return sheet ? sheet->informativeText().toStdString() : std::string();
}

bool contains(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

const kit::SSHAuthenticationRequest *pendingRequest(const QPointer<TerminalSession> &session)
{
    return session ? session->nativeRequests().authenticationRequest() : nullptr;
}

bool stillPending(const QPointer<TerminalSession> &session)
{
    const kit::SSHAuthenticationRequest *pending = pendingRequest(session);
    return pending && pending->id == pendingID;
}

bool continueEnabled(const QPointer<PromptSheet> &sheet)
{
    return sheet && !sheet->buttons().empty() && sheet->buttons().front()->isEnabled();
}

// A click of Continue, as a user's; a disabled button ignores it.
void clickContinue(const QPointer<PromptSheet> &sheet)
{
    if (sheet && !sheet->buttons().empty())
        pressSheetButton(*sheet, 0);
}

// The application active, the sheet key and front, the field its focus, then a pause.
Task<> giveKeyboard(QPointer<PromptSheet> sheet, QPointer<QLineEdit> field)
{
    if (sheet)
        makeKeyAndFront(*sheet);
    if (field)
        field->setFocus();
    Task<> pausing = pause(keyboardPause);
    co_await pausing;
}

bool ownsKeyboard(const QPointer<PromptSheet> &sheet)
{
    return sheet && QGuiApplication::applicationState() == Qt::ApplicationActive &&
           QApplication::activeWindow() == sheet.data();
}

void pressKey(const QPointer<PromptSheet> &sheet, int code)
{
    if (sheet)
        sendKeyDown(*sheet, keyEvent(code));
}

// A two-prompt fixture with its sheet; ProfileError `missing` when the window shows none.
Task<RaisedSheet> raiseSheet(AppModel &model, bool server, std::string missing)
{
    Task<ScriptFixture> starting = authenticationFixture(model, server, false);
    const ScriptFixture fixture = co_await starting;
    const QPointer<PromptSheet> sheet = alertOf(fixture.controller);
    if (!sheet)
        throw kit::ProfileError(missing);
    co_return RaisedSheet{fixture, sheet};
}

Task<> serverChallengeSubmittedWithReturn(AppModel &model, const Check &check)
{
    Task<RaisedSheet> raising = raiseSheet(model, true, "Missing authentication alert");
    const auto [fixture, sheet] = co_await raising;
    const Fields fields = fieldsOf(fixture.controller);
    const FieldEmptiness emptied(fields);

    Task<bool> focusing = waitBounded(
        focusWait, [fields] { return !fields.empty() && fields.front() && fields.front()->hasFocus(); });
    check(co_await focusing, "the first native authentication response receives initial keyboard focus");
    check(ownedBy(sheet, fixture.controller) && fields.size() == 2 && fields[0] && !isSecure(fields[0]) &&
              isSecure(fields[1]),
          "native authentication preserves echo and secure-field types on its owning terminal");
    const std::string text = informative(sheet);
    check(contains(text, "Server-supplied challenge") && contains(text, "sent to the server") &&
              contains(text, authenticationFixtureIdentity) && fixture.session &&
              fixture.session->title() == authenticationFixtureTitle &&
              !contains(text, authenticationFixtureTitle),
          "server identity, prompt origin and response destination use app-owned text independently of "
          "terminal titles");
    const std::array<std::string, 2> stale{"x", "y"};
    check(fixture.session && !fixture.session->nativeRequests().respondToAuthentication(staleID, stale) &&
              stillPending(fixture.session),
          "stale authentication submission cannot answer the active request");

    const QPointer<QLineEdit> secret = secondField(fields);
    Task<> giving = giveKeyboard(sheet, secret);
    co_await giving;
    check(ownsKeyboard(sheet), "authentication sheet owns keyboard focus before typing");
    if (sheet)
        typeText(*sheet, fixturePassword);
    if (!fields.empty() && fields.front())
        fields.front()->setText(QString::fromUtf8(accountValue.data(), qsizetype(accountValue.size())));
    // The secure field edits its own text, so the editor's emptiness is the second field's.
    const bool editorPresent = secret && secret->hasFocus();
    pressKey(sheet, keyCode::returnKey);
    Task<> reaping = waitFixtureReaped(fixture);
    co_await reaping;

    const std::array<std::string, 2> answers{std::string(accountValue), std::string(fixturePassword)};
    const std::string digest = authenticationValuesDigest(authenticationPayload(true, false), answers);
    check(fixturePrinted(fixture, "AUTH_REPLY:1") && fixturePrinted(fixture, digest) &&
              fixtureReaped(fixture),
          "Return submits the exact typed native authentication response and reaps the helper");
    const std::string log = fixture.session ? fixture.session->eventLog().text() : std::string();
    check(
        emptied.all() && editorPresent && fieldsOf(fixture.controller).empty() &&
            !contains(log, fixturePassword) && !fixturePrinted(fixture, fixturePassword),
        "authentication fields and editor clear after submission without response text in terminal or Event "
        "Log");
}

Task<> localPromptCancelledWithEscape(AppModel &model, const Check &check)
{
    Task<RaisedSheet> raising = raiseSheet(model, false, "Missing local authentication sheet");
    const auto [fixture, sheet] = co_await raising;
    const std::string text = informative(sheet);
    check(contains(text, "Local connection prompt") && contains(text, "used locally"),
          "local prompts remain distinct from server challenges");

    // The field goes with its sheet once the sheet is answered.
    const QPointer<QLineEdit> secret = secondField(fieldsOf(fixture.controller));
    const bool secretShown = secret;
    Task<> giving = giveKeyboard(sheet, secret);
    co_await giving;
    if (secretShown)
        pressKey(sheet, keyCode::escape);
    Task<> reaping = waitFixtureReaped(fixture);
    co_await reaping;
    check(secretShown && fixturePrinted(fixture, "AUTH_REPLY:0") && fixtureReaped(fixture),
          "Escape cancels a focused secure authentication field");
}

Task<> oversizedInputCorrectedThenDisconnected(AppModel &model, const Check &check)
{
    Task<ScriptFixture> starting = authenticationFixture(model, true, false);
    const ScriptFixture fixture = co_await starting;
    const FieldEmptiness emptied(fieldsOf(fixture.controller));
    const QPointer<QLineEdit> secret = insertOversizedSecret(fixture.controller);
    clickContinue(alertOf(fixture.controller));
    Task<> pausing = pause(clickPause);
    co_await pausing;

    const QPointer<PromptSheet> sheet = alertOf(fixture.controller);
    check(secret && secret->text().toUtf8().size() == oversizedSecretLength &&
              stillPending(fixture.session) && sheet && !continueEnabled(sheet) &&
              ownedBy(sheet, fixture.controller),
          "oversized native text input disables Continue and keeps its sheet open for correction");
    replaceFocusedText(secret, QStringLiteral("corrected"));
    check(alertOf(fixture.controller) && continueEnabled(alertOf(fixture.controller)) && secret &&
              secret->text() == QStringLiteral("corrected"),
          "correcting native authentication input enables Continue again");

    Task<> reaping = stopAndWaitForEnd(fixture.session, reapWait);
    co_await reaping;
    check(emptied.all() && !alertOf(fixture.controller) && fixtureReaped(fixture),
          "disconnect clears and dismisses pending authentication fields");
}

Task<> zeroPromptsBesideAnotherTerminal(AppModel &model, const Check &check)
{
    Task<ScriptFixture> starting = authenticationFixture(model, true, true);
    const ScriptFixture fixture = co_await starting;
    const kit::SSHAuthenticationRequest *pending = pendingRequest(fixture.session);
    check(fieldsOf(fixture.controller).empty() && pending && pending->prompts.empty(),
          "zero-prompt information remains a native continuation decision");

    Task<bool> pressing =
        pressedBesideRunningTerminal(model, RaisedSheet{fixture, alertOf(fixture.controller)}, 0);
    const bool beside = co_await pressing;
    check(fixturePrinted(fixture, "AUTH_REPLY:1") && fixtureReaped(fixture),
          "zero-prompt Continue sends a bounded empty response");
    check(beside, "answering one terminal's authentication leaves another terminal running");
}

} // namespace

Task<> authenticationChecks(AppModel &model, const Check &check)
{
    using Phase = Task<> (*)(AppModel &, const Check &);
    for (const Phase phase : {serverChallengeSubmittedWithReturn, localPromptCancelledWithEscape,
                              oversizedInputCorrectedThenDisconnected, zeroPromptsBesideAnotherTerminal}) {
        Task<> running = phase(model, check);
        co_await running;
    }
    model.disconnectAll();
}

} // namespace app::verification
