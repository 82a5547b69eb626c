/*
 * The "protocols" snapshot suite (core/suite_entries.h): the Session page with an SSH draft, the
 * same draft switched to Telnet (its untouched port following to 23), and the Serial page with
 * unusual framing, in both appearances.
 */
#include "app/appearance/appearance.h"
#include "app/application/app_model.h"
#include "app/verification/core/scenario_end.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/snapshot_passes.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/core/window_capture_routine.h"

#include "kit/records/connection_profile.h"

#include <chrono>
#include <functional>

using namespace std::chrono_literals;

namespace app::verification {

namespace {

constexpr std::chrono::milliseconds settle = 250ms;

kit::ConnectionProfile protocolDraft()
{
    return kit::ConnectionProfile("", kit::ConnectionKind::ssh, "protocols.example.invalid", std::nullopt, "",
                                  "", 9600);
}

kit::ConnectionProfile serialDraft()
{
    kit::ConnectionProfile draft("", kit::ConnectionKind::serial, "/dev/cu.usbserial-fixture", std::nullopt,
                                 "", "", 230400);
    draft.setSerialOptions({7, 2, kit::SerialParity::even, kit::SerialFlowControl::xonXoff});
    return draft;
}

struct PreparedPage {
    const char *stem;
    const char *category;
    std::function<void(AppModel &)> prepare;
};

const PreparedPage pages[] = {
    {"protocols", "Session", [](AppModel &model) { model.setDraft(protocolDraft()); }},
    // The port is still SSH's 22, so it follows the switch to Telnet's 23.
    {"telnet", "Session",
     [](AppModel &model) {
         model.updateDraft(
             [](kit::ConnectionProfile &draft) { draft.selectProtocol(kit::ConnectionKind::telnet); });
     }},
    {"serial-framing", "Connection/Serial", [](AppModel &model) { model.setDraft(serialDraft()); }},
};

Task<> protocolRun(AppModel &model, std::string directory)
{
    makeSnapshotFolder(directory);
    for (const Appearance appearance : snapshotPasses) {
        setApplicationAppearance(appearance);
        model.showConfiguration(true);
        for (const PreparedPage &page : pages) {
            page.prepare(model);
            model.setCategory(page.category);
            co_await pause(settle);
            Task<> captured = capture(snapshotImagePath(directory, page.stem, appearance),
                                      model.configurationWindow(), true);
            co_await captured;
        }
    }
}

} // namespace

Task<> protocolSnapshots(AppModel &model, const std::string &directory, bool)
{
    co_await concludeSnapshotScenario(model, protocolRun(model, directory), "SNAPSHOT done " + directory);
}

} // namespace app::verification
