/*
 * What the sheet check groups do with a fake helper (script_fixture.h) once it is launched: the
 * one typed "P" that releases its request, what its session printed, whether its helper was
 * reaped and its window still shows a sheet, and two steps that end a raised sheet alike for
 * every kind of request: stopping the session, and answering the sheet while another terminal
 * runs beside it.
 */
#pragma once

#include "app/tasks/task.h"
#include "app/verification/core/script_fixture.h"

#include <QPointer>

#include <cstddef>
#include <string_view>

namespace app {

class AppModel;
class PromptSheet;

namespace verification {

// A fixture and the sheet its request raised.
struct RaisedSheet {
    ScriptFixture fixture;
    QPointer<PromptSheet> sheet;
};

// One "P" typed into the fixture's session: the fake helpers hold their request until then.
void releaseFixture(const ScriptFixture &fixture);

// The fixture's session is still there and its text holds `text`.
bool fixturePrinted(const ScriptFixture &fixture, std::string_view text);
// The fixture's session is still there and its helper has exited.
bool fixtureReaped(const ScriptFixture &fixture);
// The fixture's window shows a verification sheet.
bool fixtureSheetShown(const ScriptFixture &fixture);

// While the fixture's helper runs, at most 200 polls 20 ms apart; nothing when its session is gone.
Task<> waitFixtureReaped(ScriptFixture fixture);

// The fixture's session stopped and its helper waited for: whether its window shows no sheet
// and the helper was reaped.
Task<bool> stopDismissedSheet(ScriptFixture fixture);

// A local terminal opened beside the fixture's, then the sheet's button `index` pressed and the
// helper waited for: whether the press took while that terminal, a session of its own, still
// runs. That terminal is stopped afterwards.
Task<bool> pressedBesideRunningTerminal(AppModel &model, RaisedSheet raised, std::size_t index);

} // namespace verification
} // namespace app
