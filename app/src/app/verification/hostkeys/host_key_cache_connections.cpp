/*
 * The connection phase of the cached host-key import (host_key_cache_connections.h).
 */
#include "app/verification/hostkeys/host_key_cache_connections.h"

#include "app/application/app_model.h"
#include "app/session/session_workspace.h"
#include "app/session/terminal_session.h"
#include "app/verification/core/data_rekey_session.h"
#include "app/verification/core/launch_round_trip.h"
#include "app/verification/core/preferred_order.h"
#include "app/verification/core/require.h"
#include "app/verification/core/sheet_buttons.h"
#include "app/verification/core/ssh_session_wait.h"
#include "app/verification/hostkeys/host_key_pin_checks.h"
#include "app/verification/hostkeys/host_key_pin_fixture.h"
#include "app/window/sheets/prompt_sheet.h"
#include "app/window/sheets/ssh_verification_prompt_presenter.h"
#include "app/window/terminal_window_controller.h"

#include "kit/files/private_session_file.h"
#include "kit/records/ssh_algorithm_orders.h"

#include <QtGlobal>

namespace app::verification {

namespace {

using namespace std::chrono_literals;

constexpr char marker[] = "TRUST_IMPORT_OK";
constexpr char externalCacheText[] = "untouched external cache\n";
constexpr char launchFailed[] = "Trust fixture launch failed";
constexpr char trustDiffers[] = "Imported trust prompt/rekey/cache differs";
constexpr BoundedWait settle{300, 20ms};

kit::ConnectionProfile withHostKeyFirst(kit::ConnectionProfile profile, std::string_view preferred)
{
    kit::ConnectionOptions options = profile.connectionOptions();
    options.sshHostKeyOrder = preferredFirst(preferred, kit::SSHHostKeyOrder.identifiers());
    profile.setConnectionOptions(std::move(options));
    return profile;
}

struct ConnectionRun {
    AppModel &model;
    std::filesystem::path trustFile;
    std::string imported;
    kit::ConnectionProfile profile;
    WaitSleep sleep;

    TerminalWindowController &connect(const kit::ConnectionProfile &launched) const
    {
        const bool started = model.connect(launched, nullptr);
        TerminalWindowController *window = model.terminalController();
        require(started && window, launchFailed);
        return *window;
    }
};

TerminalSession &sessionOf(const TerminalWindowController &window) { return window.workspace().session(); }

bool printedMarker(const TerminalWindowController &window)
{
    return sessionOf(window).copy(true).find(marker) != std::string::npos;
}

bool asksHostKey(const TerminalWindowController &window)
{
    return sessionOf(window).nativeRequests().hostKeyRequest() != nullptr;
}

Task<> waitWhileRunning(const ConnectionRun &run, const TerminalWindowController &window)
{
    Task<bool> ended = waitBounded(
        settle, [&window] { return !sessionOf(window).isRunning(); }, run.sleep);
    co_await ended;
}

// The session admitted by the imported trust: it ended with the marker, asks nothing, re-keyed
// by data, and the trust file holds the imported bytes once the re-exchange was reported.
Task<> finish(const ConnectionRun &run, TerminalWindowController &window)
{
    Task<> waited = sshSessionWait(window, marker, true, run.sleep);
    co_await waited;
    require(!asksHostKey(window), trustDiffers);
    require(exchanged(window) && scenarioFileBytes(run.trustFile) == run.imported, trustDiffers);
}

// Restart replays the record taken at launch, not the draft, which now holds a pin no key
// matches.
Task<> restartFromLaunch(const ConnectionRun &run, TerminalWindowController &window)
{
    restartFromRecord(run.model, window,
                      [](kit::ConnectionProfile &draft) { draft = withPins(draft, decoyPin()); }, run.profile,
                      {"Trust Restart unavailable", "Trust Restart lost captured profile"});
    Task<> finished = finish(run, window);
    co_await finished;
}

Task<> refusePin(const ConnectionRun &run)
{
    TerminalWindowController &window = run.connect(withPins(run.profile, decoyPin()));
    Task<> ended = waitWhileRunning(run, window);
    co_await ended;
    require(!sessionOf(window).isRunning() && !printedMarker(window) && !asksHostKey(window),
            "Imported cache bypassed mandatory pin");
}

// The RSA key on record differs from the server's: the changed-key sheet, then Cancel ends it.
Task<> cancelChangedKey(const ConnectionRun &run)
{
    constexpr char lost[] = "Existing RSA conflict lost changed-key verification";
    TerminalWindowController &window = run.connect(withHostKeyFirst(run.profile, "rsa"));
    Task<bool> asked = waitBounded(
        settle, [&window] { return asksHostKey(window) && window.verificationPrompts().alert(); }, run.sleep);
    co_await asked;
    PromptSheet *alert = window.verificationPrompts().alert();
    const kit::SSHHostKeyRequest *request = sessionOf(window).nativeRequests().hostKeyRequest();
    require(alert && request && request->isChangedKey(), lost);
    pressSheetButton(*alert, 0);
    Task<> ended = waitWhileRunning(run, window);
    co_await ended;
    require(!sessionOf(window).isRunning() && !printedMarker(window), "Changed-key Cancel continued");
}

} // namespace

kit::ConnectionProfile importedTrustProfile(const HostKeyCacheFixture &fixture)
{
    return withHostKeyFirst(dataRekeyProfile("Imported trust", fixture.port, fixture.privateKeyPath, marker),
                            "ed25519");
}

Task<> checkImportedTrustConnections(AppModel &model, const HostKeyCacheScenario &state, std::string imported,
                                     WaitSleep sleep)
{
    // Launches build the helper's environment on this thread, so nothing reads it meanwhile.
    const std::filesystem::path externalCache = model.dataFolder() / "external-cache";
    kit::PrivateSessionFile::write(externalCacheText, externalCache);
    qputenv(hostKeyCacheOverride, QByteArray::fromStdString(externalCache.string()));
    const ConnectionRun run{model, state.seeded.trustFile, std::move(imported),
                            importedTrustProfile(state.fixture), std::move(sleep)};
    TerminalWindowController &trusted = run.connect(run.profile);
    Task<> first = finish(run, trusted);
    co_await first;
    Task<> restarted = restartFromLaunch(run, trusted);
    co_await restarted;
    Task<> pinned = refusePin(run);
    co_await pinned;
    Task<> changed = cancelChangedKey(run);
    co_await changed;
    Task<> ecdsa = finish(run, run.connect(withHostKeyFirst(run.profile, "ecdsa")));
    co_await ecdsa;
    require(scenarioFileBytes(run.trustFile) == run.imported &&
                scenarioFileBytes(externalCache) == externalCacheText,
            "Trust/cache environment isolation failed");
    model.disconnectAll();
}

} // namespace app::verification
