/*
 * The "transport-preferences" snapshot suite (core/suite_entries.h): a draft with explicit
 * transport preferences on the Connection, Data and SSH pages, then the Connection page of a
 * serial draft and the Data page of Raw, Telnet and Rlogin drafts, in both appearances.
 */
#include "app/application/app_model.h"
#include "app/verification/core/configuration_page_captures.h"
#include "app/verification/core/fixture_constants.h"
#include "app/verification/core/scenario_end.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/protocols/native_case_run.h"

#include "kit/records/connection_profile.h"

#include <chrono>

using namespace std::chrono_literals;

namespace app::verification {

namespace {

const PageCapture captures[] = {
    {"Connection", "network", std::nullopt, 250ms},
    {"Connection/Data", "data", std::nullopt, 250ms},
    {"Connection/SSH", "compression", std::nullopt, 250ms},
    {"Connection", "serial-disabled", kit::ConnectionKind::serial, 250ms},
    {"Connection/Data", "raw-data-disabled", kit::ConnectionKind::raw, 250ms},
    {"Connection/Data", "data-telnet", kit::ConnectionKind::telnet, 200ms},
    {"Connection/Data", "data-rlogin", kit::ConnectionKind::rlogin, 200ms},
};

kit::ConnectionProfile snapshotDraft()
{
    kit::ConnectionProfile draft("", kit::ConnectionKind::ssh, "transport-preferences.example.invalid",
                                 std::nullopt, kFixtureUser, "", 9600);
    setExplicitTransportPreferences(draft, true, "xterm-256color");
    return draft;
}

} // namespace

Task<> transportPreferencesSnapshots(AppModel &model, const std::string &directory, bool)
{
    co_await concludeSnapshotScenario(model,
                                      captureConfigurationPages(model, directory, snapshotDraft(), captures),
                                      "SNAPSHOT done " + directory);
}

} // namespace app::verification
