/*
 * The protocol check group and the "protocols" self-test (core/suite_entries.h): a serial profile
 * with unusual framing and a non-standard baud through Save, Load, a reload, an archive and a
 * Restart past draft edits, its missing device ending the helper each time; then one profile per
 * network protocol, each keeping its default port through Save, Load and a reload.
 */
#include "app/application/app_model.h"
#include "app/session/session_workspace.h"
#include "app/verification/core/profile_round_trip.h"
#include "app/verification/core/require.h"
#include "app/verification/core/sheet_selftest.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/core/window_session_end.h"
#include "app/window/terminal_window_controller.h"

#include "kit/records/connection_profile.h"

#include <string>

using namespace std::chrono_literals;

namespace app::verification {

namespace {

constexpr BoundedWait sessionEndWait{40, 50ms};
constexpr std::int64_t framingBaud = 12345;

const kit::SerialOptions framing{7, 2, kit::SerialParity::even, kit::SerialFlowControl::xonXoff};
const kit::SerialOptions editedFraming{8, 1, kit::SerialParity::none, kit::SerialFlowControl::none};

constexpr kit::ConnectionKind networkKinds[] = {kit::ConnectionKind::ssh, kit::ConnectionKind::raw,
                                                kit::ConnectionKind::telnet, kit::ConnectionKind::rlogin};

kit::ConnectionProfile framingProfile()
{
    kit::ConnectionProfile profile("Framing fixture", kit::ConnectionKind::serial,
                                   "/dev/cu.tidewell-framing-missing", std::nullopt, "", "", framingBaud);
    profile.setSerialOptions(framing);
    profile.closeOnExit = kit::CloseOnExit::never;
    return profile;
}

// Stored with the kind's starting port; nothing connects to its host.
kit::ConnectionProfile protocolProfile(kit::ConnectionKind kind)
{
    return kit::ConnectionProfile(std::string(kit::rawValue(kind)) + " fixture", kind,
                                  "protocols.example.invalid", std::nullopt, "", "", 9600);
}

// The window restarted from what it recorded, not from the draft edited meanwhile.
bool restartKeptFraming(const AppModel &model, const TerminalWindowController &opened)
{
    const std::optional<kit::ConnectionProfile> &recorded = opened.workspace().profile;
    return model.terminalController() == &opened && recorded && recorded->serialOptions() == framing &&
           recorded->baud == framingBaud;
}

} // namespace

Task<> protocolChecks(AppModel &model, const Check &check)
{
    const kit::ConnectionProfile profile = framingProfile();
    check(survivesSaveLoadReload(model, profile),
          "serial framing and exact requested baud survive Save/Load/reload");
    check(survivesArchive(profile), "serial framing survives portable session archives");

    model.connect(profile);
    TerminalWindowController *opened = model.terminalController();
    require(opened != nullptr, "Serial fixture window missing");
    co_await waitForWindowSessionEnd(*opened, sessionEndWait);
    model.updateDraft([](kit::ConnectionProfile &draft) { draft.setSerialOptions(editedFraming); });
    model.updateDraft([](kit::ConnectionProfile &draft) { draft.baud = 9600; });
    model.reconnect();
    check(restartKeptFraming(model, *opened), "Restart retains original serial framing despite draft edits");
    co_await waitForWindowSessionEnd(*opened, sessionEndWait);

    for (const kit::ConnectionKind kind : networkKinds)
        check(survivesSaveLoadReload(model, protocolProfile(kind)),
              std::string(kit::rawValue(kind)) + " protocol and default port survive Save/Load/reload");
    model.disconnectAll();
}

Task<> protocolSelftest(AppModel &model, bool)
{
    Task<> run = sheetSelftest(model, {protocolChecks, "protocolChecks", nullptr, "", ""});
    co_await run;
}

} // namespace app::verification
