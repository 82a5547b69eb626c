/*
 * The canonical connection check group and the "canonical-connections" self-test
 * (core/suite_entries.h): a serial draft whose name, device and user carry blanks and line
 * breaks is launched as it is, and the window must hold the validated profile and the title its
 * display name; a Restart after the draft was replaced keeps that profile; the helpers of both
 * launches fail on the missing device and are reaped.
 */
#include "app/application/app_model.h"
#include "app/session/session_workspace.h"
#include "app/session/terminal_session.h"
#include "app/verification/core/require.h"
#include "app/verification/core/sheet_selftest.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/core/window_session_end.h"
#include "app/window/terminal_window_controller.h"

#include "kit/records/connection_profile.h"

using namespace std::chrono_literals;

namespace app::verification {

namespace {

constexpr BoundedWait reapWait{100, 20ms};

kit::ConnectionProfile rawDraft()
{
    kit::ConnectionProfile profile(" \nCanonical fixture\n ", kit::ConnectionKind::serial,
                                   " \n/dev/cu.tidewell-canonical-missing\n ", std::nullopt, " fixture ", "",
                                   9600);
    profile.closeOnExit = kit::CloseOnExit::never;
    return profile;
}

// Nothing to connect to: Restart must not take it.
kit::ConnectionProfile replacementDraft()
{
    return kit::ConnectionProfile("", kit::ConnectionKind::ssh, "", std::nullopt, "", "", 9600);
}

bool recorded(const TerminalWindowController &controller, const kit::ConnectionProfile &validated)
{
    const std::optional<kit::ConnectionProfile> &profile = controller.workspace().profile;
    return profile && *profile == validated;
}

} // namespace

Task<> canonicalConnectionChecks(AppModel &model, const Check &check)
{
    const kit::ConnectionProfile raw = rawDraft();
    const kit::ConnectionProfile validated = raw.validated(false);
    require(model.connect(raw) && model.terminalController(), "Canonical fixture failed to launch");
    const TerminalWindowController &controller = *model.terminalController();
    check(recorded(controller, validated) &&
              controller.workspace().session().title() == validated.displayName(),
          "launch retains the same validated profile used for literal arguments and window identity");
    co_await waitForWindowSessionEnd(controller, reapWait);

    model.setDraft(replacementDraft());
    model.reconnect();
    check(recorded(controller, validated),
          "Restart retains the normalized launched profile rather than the raw draft");
    co_await waitForWindowSessionEnd(controller, reapWait);
    check(!controller.workspace().session().hasChildProcess(),
          "canonical launch and restart reap their failing serial helpers");
    model.disconnectAll();
}

Task<> canonicalConnectionSelftest(AppModel &model, bool)
{
    Task<> run =
        sheetSelftest(model, {canonicalConnectionChecks, "canonicalConnectionChecks", nullptr, "", ""});
    co_await run;
}

} // namespace app::verification
