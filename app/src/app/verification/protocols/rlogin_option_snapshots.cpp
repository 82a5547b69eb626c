/*
 * The "rlogin-options" snapshot suite: four Rlogin cases (the local user and speed set, empty,
 * left to trelk or the speed alone), each saved, loaded, reloaded and archived, then connected to
 * its judge in the driver's fixture, which writes its marker only for the greeting the case must
 * send, with both PTY descriptors closed after the end; "EXPLICIT" is restarted after draft edits
 * and must keep what it was opened with. Four invalid inputs are refused before any helper
 * starts, with no SSH trust file and no agent. Then the Rlogin page in three states in both
 * appearances.
 */
#include "app/agent/managed_agent.h"
#include "app/application/app_model.h"
#include "app/session/session_workspace.h"
#include "app/session/terminal_session.h"
#include "app/verification/core/fixture_constants.h"
#include "app/verification/core/fixture_file.h"
#include "app/verification/core/profile_round_trip.h"
#include "app/verification/core/require.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/scenario_end.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/snapshot_passes.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/protocols/native_case_run.h"
#include "app/window/terminal_window_controller.h"

#include "kit/records/connection_profile.h"

#include <QPointer>

#include <cstdint>
#include <map>
#include <optional>
#include <utility>

namespace app::verification {

namespace {

const PrivateFixtureRefusals refusals{
    "Missing private Rlogin fixture",
    "Missing private Rlogin fixture",
    "Invalid private Rlogin fixture",
};

constexpr char remoteUser[] = "remote-test";

struct RloginChoices {
    std::optional<std::string> localUser;
    std::optional<std::string> speed;
};

struct RloginCase {
    const char *label;
    RloginChoices choices;
    const char *terminalType;
};

// Unset leaves trelk's default; the empty user stays empty. The edges of what the model accepts.
const RloginCase cases[] = {
    {"EXPLICIT", {"\u03ba user | ;$'", "57600"}, "vt100"},
    {"EMPTY", {"", "1"}, "xterm"},
    {"DEFAULT", {std::nullopt, std::nullopt}, "vt100"},
    {"SPEEDONLY", {std::nullopt, "4000000"}, "xterm"},
};

constexpr char restartedCase[] = "EXPLICIT";

std::string repeated(std::string_view piece, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

// Just past the edges: 130 bytes, a line feed, no whole number, one above the top speed.
const RloginChoices refusedChoices[] = {
    {repeated("\u03ba", 65), "57600"},
    {"bad\n", "57600"},
    {"local", "1.5"},
    {"local", "4000001"},
};

void setChoices(kit::ConnectionProfile &profile, const RloginChoices &choices)
{
    kit::ConnectionOptions options = profile.connectionOptions();
    options.rloginLocalUsername = choices.localUser;
    options.rloginTerminalSpeed = choices.speed;
    profile.setConnectionOptions(options);
}

kit::ConnectionProfile rloginProfile(std::string name, std::optional<std::int64_t> port)
{
    return kit::ConnectionProfile(std::move(name), kit::ConnectionKind::rlogin, "127.0.0.1", port, remoteUser,
                                  "", 9600);
}

kit::ConnectionProfile caseProfile(const RloginCase &row, std::int64_t port)
{
    kit::ConnectionProfile profile = rloginProfile(std::string("Rlogin ") + row.label, port);
    profile.closeOnExit = kit::CloseOnExit::never;
    setChoices(profile, row.choices);
    kit::ConnectionOptions options = profile.connectionOptions();
    options.terminalType = row.terminalType;
    profile.setConnectionOptions(options);
    return profile;
}

NativeHandshake handshake(const std::string &label)
{
    return {"NATIVE_RLOGIN_" + label + "_OK", "RLOGIN_NATIVE_ACK\r",
            "Native Rlogin greeting/output/cleanup failed: " + label + " "};
}

Task<> runCase(AppModel &model, const RloginCase &row, const std::map<std::string, std::int64_t> &ports)
{
    const auto port = ports.find(row.label);
    require(port != ports.end(), "Missing Rlogin listener");
    const bool restarted = std::string_view(row.label) == restartedCase;
    NativeCase run{caseProfile(row, port->second),
                   handshake(row.label),
                   "Rlogin Save/Load/reload/archive lost preferences",
                   "Rlogin connect failed",
                   "Rlogin Restart lost captured choices",
                   {}};
    // The draft's host, user and speed changed: the window must restart what it recorded.
    if (restarted)
        run.restartEdits.push_back([](kit::ConnectionProfile &draft) {
            draft.host = "rlogin-restart.example.invalid";
            setChoices(draft, {"draft-only", "1"});
        });
    co_await runNativeCase(model, std::move(run));
    printLine(std::string("PASS native Rlogin ") + row.label +
              " saved/reloaded/archive preferences match actual greeting bytes and final output; owned PTYs "
              "cleaned" +
              (restarted ? "; Restart retains captured choices despite draft edits" : ""));
}

// Each refused by the model's validation, tried against port 9 where nothing listens.
void refuseInvalidInputs(AppModel &model)
{
    const std::size_t windows = model.terminalWindows().size();
    TerminalWindowController *existing = model.terminalController();
    const QPointer<TerminalSession> shown = existing ? &existing->workspace().session() : nullptr;
    for (const RloginChoices &choices : refusedChoices) {
        kit::ConnectionProfile profile = rloginProfile("", 9);
        setChoices(profile, choices);
        const bool opened = model.connect(profile);
        require(!opened && model.connectionError() && model.terminalWindows().size() == windows &&
                    hasExactLine(engineText(shown), "NATIVE_RLOGIN_SPEEDONLY_OK"),
                "Invalid Rlogin input changed existing terminal or launched helper");
    }
    model.setConnectionError(std::nullopt);
    require(!model.managedAgent().running() && sshTrustUntouched(model),
            "Rlogin workflow touched SSH trust/agent");
    printLine("PASS native invalid local-username/speed preflight preserves existing terminal and starts no "
              "helper; SSH trust/agent untouched");
}

Task<> captureRloginPage(AppModel &model, const std::string &directory)
{
    makeSnapshotFolder(directory);
    model.showConfiguration(false);
    model.setCategory("Connection/Rlogin");
    model.setDraft(rloginProfile("", std::nullopt));
    const RloginChoices shown{"\u03ba local-user", "57600"};
    const struct {
        const char *variant;
        kit::ConnectionKind kind;
        RloginChoices choices;
    } variants[] = {
        {"explicit", kit::ConnectionKind::rlogin, shown},
        {"default", kit::ConnectionKind::rlogin, {}},
        {"inactive", kit::ConnectionKind::ssh, shown},
    };
    for (const auto &variant : variants) {
        // The kind set directly: the port stays Rlogin's and the page shows its options disabled.
        model.updateDraft([&variant](kit::ConnectionProfile &draft) {
            draft.kind = variant.kind;
            setChoices(draft, variant.choices);
        });
        co_await captureAppearancePair(model.configurationWindow(), directory,
                                       std::string("rlogin-") + variant.variant);
    }
}

Task<> rloginOptionRun(AppModel &model, std::string directory)
{
    const std::map<std::string, std::int64_t> ports =
        readFixturePorts("APP_CONNECTION_FIXTURE_INFO", kRloginFixturePrefix, refusals);
    for (const RloginCase &row : cases)
        co_await runCase(model, row, ports);
    refuseInvalidInputs(model);
    co_await captureRloginPage(model, directory);
}

} // namespace

Task<> rloginOptionSnapshots(AppModel &model, const std::string &directory, bool)
{
    co_await concludeSnapshotScenario(model, rloginOptionRun(model, directory), "SNAPSHOT done " + directory);
}

} // namespace app::verification
