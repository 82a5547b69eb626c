/*
 * A released fake helper and its sheet (raised_sheet.h).
 */
#include "app/verification/core/raised_sheet.h"

#include "app/application/app_model.h"
#include "app/session/terminal_session.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/sheet_buttons.h"
#include "app/window/sheets/ssh_verification_prompt_presenter.h"
#include "app/window/terminal_window_controller.h"

namespace app::verification {

namespace {

using namespace std::chrono_literals;

constexpr BoundedWait fixtureReapWait{200, 20ms};

} // namespace

void releaseFixture(const ScriptFixture &fixture)
{
    if (fixture.session)
        fixture.session->input("P");
}

bool fixturePrinted(const ScriptFixture &fixture, std::string_view text)
{
    return fixture.session && containsText(engineText(*fixture.session), text);
}

bool fixtureReaped(const ScriptFixture &fixture)
{
    return fixture.session && !fixture.session->hasChildProcess();
}

bool fixtureSheetShown(const ScriptFixture &fixture)
{
    return fixture.controller && fixture.controller->verificationPrompts().alert();
}

Task<> waitFixtureReaped(ScriptFixture fixture)
{
    if (!fixture.session)
        co_return;
    Task<> waiting = waitForChildEnd(*fixture.session, fixtureReapWait);
    co_await waiting;
}

Task<bool> stopDismissedSheet(ScriptFixture fixture)
{
    if (fixture.session)
        fixture.session->stop();
    Task<> reaping = waitFixtureReaped(fixture);
    co_await reaping;
    co_return !fixtureSheetShown(fixture) && fixtureReaped(fixture);
}

Task<bool> pressedBesideRunningTerminal(AppModel &model, RaisedSheet raised, std::size_t index)
{
    model.localTerminal();
    const QPointer<TerminalSession> other = model.session();
    const bool pressed = pressedSheetButton(raised.sheet, index);
    Task<> reaping = waitFixtureReaped(raised.fixture);
    co_await reaping;
    const bool besideRunning = pressed && other && other != raised.fixture.session && other->isRunning();
    if (other)
        other->stop();
    co_return besideRunning;
}

} // namespace app::verification
