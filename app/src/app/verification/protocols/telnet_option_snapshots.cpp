/*
 * The "telnet-options" snapshot suite: six Telnet cases, each saved, loaded, reloaded and
 * archived, then connected to its judge in the driver's fixture, which writes its marker only
 * when the negotiation and the environment bytes are right for the case; "passive-rfc" is
 * restarted after draft edits and must keep what it was opened with, and "proxy-excluded" must
 * bypass its proxy. Then the Telnet page with its options active and inactive in both
 * appearances.
 */
#include "app/application/app_model.h"
#include "app/verification/core/fixture_constants.h"
#include "app/verification/core/fixture_file.h"
#include "app/verification/core/profile_round_trip.h"
#include "app/verification/core/require.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/scenario_end.h"
#include "app/verification/core/snapshot_passes.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/protocols/native_case_run.h"

#include "kit/records/connection_profile.h"

#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace app::verification {

namespace {

const PrivateFixtureRefusals refusals{
    "Missing private Telnet fixture",
    "Missing private Telnet fixture",
    "Invalid private Telnet fixture",
};

struct TelnetCase {
    const char *key;
    std::optional<bool> passive;
    std::optional<bool> rfcEnvironment;
    bool excludedProxy;
};

constexpr TelnetCase cases[] = {
    {"active-bsd", false, false, false},
    {"passive-rfc", true, true, false},
    {"passive-bsd", true, false, false},
    {"active-rfc", false, true, false},
    {"default", std::nullopt, std::nullopt, false},
    {"proxy-excluded", true, true, true},
};

constexpr char restartedCase[] = "passive-rfc";

void setTelnetOptions(kit::ConnectionProfile &profile, std::optional<bool> passive, std::optional<bool> rfc)
{
    kit::ConnectionOptions options = profile.connectionOptions();
    options.telnetPassive = passive;
    profile.setConnectionOptions(options);
    options = profile.connectionOptions();
    options.telnetRFCEnvironment = rfc;
    profile.setConnectionOptions(options);
}

// An HTTP proxy that is never reached: the fixture's host is on its exclusion list, which must
// win over proxying localhost.
kit::ProxyOptions excludingProxy()
{
    kit::ProxyOptions proxy;
    proxy.method = kit::ProxyMethod::http;
    proxy.host = "127.0.0.1";
    proxy.port = 9;
    proxy.remoteDNS = true;
    proxy.includeLocalhost = true;
    proxy.excludeHosts = "127.0.0.1";
    return proxy;
}

kit::ConnectionProfile caseProfile(const TelnetCase &row, std::int64_t port)
{
    kit::ConnectionProfile profile(row.key, kit::ConnectionKind::telnet, "127.0.0.1", port, kFixtureUser, "",
                                   9600);
    profile.closeOnExit = kit::CloseOnExit::never;
    setTelnetOptions(profile, row.passive, row.rfcEnvironment);
    if (row.excludedProxy) {
        kit::ConnectionOptions options = profile.connectionOptions();
        options.proxy = excludingProxy();
        profile.setConnectionOptions(options);
    }
    return profile;
}

NativeHandshake handshake(const std::string &key)
{
    return {"NATIVE_TELNET_" + key + "_OK", "NATIVE_TELNET_ACK\r",
            "Telnet fixture did not complete negotiation/environment check: " + key + " output="};
}

// The draft turned active, BSD and unresolvable before Restart: the window must restart what
// it recorded.
std::vector<std::function<void(kit::ConnectionProfile &)>> restartEdits()
{
    return {
        [](kit::ConnectionProfile &draft) {
            kit::ConnectionOptions options = draft.connectionOptions();
            options.telnetPassive = false;
            draft.setConnectionOptions(options);
        },
        [](kit::ConnectionProfile &draft) {
            kit::ConnectionOptions options = draft.connectionOptions();
            options.telnetRFCEnvironment = false;
            draft.setConnectionOptions(options);
        },
        [](kit::ConnectionProfile &draft) { draft.host = "telnet-restart.example.invalid"; },
    };
}

Task<> runCase(AppModel &model, const TelnetCase &row, std::int64_t port)
{
    const bool restarted = std::string_view(row.key) == restartedCase;
    NativeCase run{caseProfile(row, port),
                   handshake(row.key),
                   "Native Telnet Save/Load/reload/archive lost preferences",
                   "Native Telnet connect failed",
                   "Telnet Restart lost captured options",
                   {}};
    if (restarted)
        run.restartEdits = restartEdits();
    co_await runNativeCase(model, std::move(run));
    printLine(std::string("PASS native ") + row.key +
              " actual Telnet negotiation/environment bytes, saved metadata/reload/archive" +
              (restarted ? " and captured Restart" : ""));
}

Task<> captureTelnetPage(AppModel &model, const std::string &directory)
{
    model.showConfiguration(true);
    model.setCategory("Connection/Telnet");
    model.setDraft(kit::ConnectionProfile("", kit::ConnectionKind::telnet, "127.0.0.1", std::nullopt,
                                          kFixtureUser, "", 9600));
    model.updateDraft([](kit::ConnectionProfile &draft) { setTelnetOptions(draft, true, false); });
    makeSnapshotFolder(directory);
    const struct {
        const char *variant;
        kit::ConnectionKind kind;
    } variants[] = {{"options", kit::ConnectionKind::telnet}, {"inactive", kit::ConnectionKind::ssh}};
    for (const auto &variant : variants) {
        // Set directly: the port stays at Telnet's 23.
        model.updateDraft([&variant](kit::ConnectionProfile &draft) { draft.kind = variant.kind; });
        co_await captureAppearancePair(model.configurationWindow(), directory,
                                       std::string("telnet-") + variant.variant);
    }
}

Task<> telnetOptionRun(AppModel &model, std::string directory)
{
    const std::map<std::string, std::int64_t> ports =
        readFixturePorts("APP_TELNET_FIXTURE", kTelnetFixturePrefix, refusals);
    for (const TelnetCase &row : cases)
        if (const auto port = ports.find(row.key); port != ports.end())
            co_await runCase(model, row, port->second);
    require(sshTrustUntouched(model), "Telnet checks changed SSH trust");
    co_await captureTelnetPage(model, directory);
}

} // namespace

Task<> telnetOptionSnapshots(AppModel &model, const std::string &directory, bool)
{
    co_await concludeSnapshotScenario(model, telnetOptionRun(model, directory), "SNAPSHOT done " + directory);
}

} // namespace app::verification
