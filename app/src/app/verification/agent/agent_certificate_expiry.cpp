/*
 * The last phases of "agent-certificate", every login with the RAM-only profile: removing the
 * certificate alone keeps the plain key and gives no login, an untrusted authority's certificate
 * loads and is removed but gives no login; a short certificate signed here (six seconds, or as
 * long as that load and login showed a slow machine needs) logs in, is still listed after its end
 * yet refused by the server; a two-second pair leaves with its selection;
 * RSA and the three ECDSA curves log in; the sources and trust are unchanged and Stop removes the
 * agent's folder.
 */
#include "app/agent/managed_agent.h"
#include "app/application/app_model.h"
#include "app/session/session_workspace.h"
#include "app/session/terminal_session.h"
#include "app/tasks/task_sleeps.h"
#include "app/verification/agent/agent_certificate_frame.h"
#include "app/verification/agent/agent_fixture_files.h"
#include "app/verification/agent/agent_scenario_frame.h"
#include "app/verification/agent/curve_signature.h"
#include "app/verification/core/launched_window.h"
#include "app/verification/core/profile_round_trip.h"
#include "app/verification/core/run_output.h"
#include "app/window/terminal_window_controller.h"

#include "kit/records/ssh_user_certificate.h"

#include <algorithm>
#include <array>
#include <chrono>

namespace app::verification {

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr std::array<const char *, 4> algorithms{"rsa", "p256", "p384", "p521"};
constexpr auto outlivingStep = 100ms;
constexpr int pairRounds = 250;
constexpr auto pairStep = 20ms;

constexpr char removalTookPlain[] = "Removing certificate also removed plain key";
constexpr char removalNotLaunched[] = "Removal fixture did not launch";
constexpr char removedAuthenticated[] = "Removed certificate still authenticated";
constexpr char untrustedNotLoaded[] = "Untrusted but well-formed pair failed to load";
constexpr char untrustedNotLaunched[] = "Untrusted CA fixture did not launch";
constexpr char untrustedAuthenticated[] = "Untrusted certificate authenticated";
constexpr char shortNotLoaded[] = "Short certificate did not load";
constexpr char shortNotLaunched[] = "Short valid certificate did not launch";
constexpr char shortNotExpired[] = "Short certificate did not expire";
constexpr char removedBeforeGrace[] = "Certificate unexpectedly removed before OpenSSH grace window";
constexpr char expiredNotLaunched[] = "Expired certificate fixture did not launch";
constexpr char lifetimeOverrode[] = "In-memory lifetime overrode certificate validity";
constexpr char pairNotLoaded[] = "Two-second pair did not load";
constexpr char pairNotExpired[] = "Pair lifetime did not expire both forms";
constexpr char algorithmFailed[] = "Algorithm certificate load/fingerprint failed";
constexpr char algorithmNotLaunched[] = "Algorithm agent connection refused";
constexpr char stateChanged[] = "Agent certificate changed source/trust/transient state";
constexpr char stopRetained[] = "Stop retained certificate agent";

constexpr char sessionEnded[] = "Session ended";

double secondsNow()
{
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// A connection with the RAM-only profile, waited for to its end; its window.
Task<TerminalWindowController *> connectAndWait(CertificateRun &run, std::string_view notLaunched,
                                                std::optional<std::string> marker = std::nullopt)
{
    const bool launched = run.model.connect(*run.ramProfile);
    TerminalWindowController &window = launchedWindow(run.model, launched, notLaunched);
    Task<> waiting =
        agentCertificateWait(window, run.agent, {true, 0, std::move(marker), true, std::nullopt});
    co_await waiting;
    co_return &window;
}

// A login the server must refuse: the session ends, but not cleanly.
Task<> connectRefused(CertificateRun &run, std::string_view notLaunched, std::string_view authenticated)
{
    Task<TerminalWindowController *> connecting = connectAndWait(run, notLaunched);
    const TerminalWindowController *window = co_await connecting;
    require(window->workspace().session().state() != sessionEnded, authenticated);
}

Task<> loadWith(CertificateRun &run, const fs::path &certificate, std::string_view passphrase)
{
    run.agent.setCertificatePath(certificate.string());
    Task<> loading = loadSelection(run.agent, passphrase);
    co_await loading;
}

Task<> removeSelected(ManagedAgent &agent, std::string id)
{
    agent.setSelection(std::move(id));
    Task<> removing = agent.remove(false);
    co_await removing;
}

Task<> removalAndUntrusted(CertificateRun &run)
{
    Task<> removing = removeSelected(run.agent, run.certificateIdentity->id());
    co_await removing;
    require(identityIds(run.agent) == std::vector<std::string>{run.plainId} && !run.agent.selection(),
            removalTookPlain);
    Task<> removal = connectRefused(run, removalNotLaunched, removedAuthenticated);
    co_await removal;

    moveWithoutReplacing(run.file(movedKeyName), run.file(encryptedKeyName));
    moveWithoutReplacing(run.file(movedCertificateName), run.file(goodCertificateName));
    run.agent.setConfirmEachUse(false);
    run.agent.setSource(run.file(encryptedKeyName));
    const double started = secondsNow();
    Task<> loading = loadWith(run, run.file("untrusted.pub"), certificateFixturePassphrase);
    co_await loading;
    const std::optional<kit::AgentIdentity> untrusted = firstCertificateIdentity(run.agent);
    require(run.agent.identities().size() == 2 && untrusted, untrustedNotLoaded);
    Task<> refused = connectRefused(run, untrustedNotLaunched, untrustedAuthenticated);
    co_await refused;
    run.untrustedSeconds = secondsNow() - started;
    Task<> removed = removeSelected(run.agent, untrusted->id());
    co_await removed;
    printLine("PASS exact certificate removal retains plain form but denies CA-only auth; untrusted "
              "certificate can be "
              "managed without granting server trust");
}

// Sleeps until the clock has passed the certificate's end, within outlivingRounds.
Task<> outlive(const kit::SSHUserCertificate &certificate)
{
    const std::optional<int> rounds = outlivingRounds(certificate.validBefore(), secondsNow());
    require(rounds.has_value(), shortNotExpired);
    for (int round = 0; round < *rounds && secondsNow() <= certificate.validBefore(); ++round) {
        Task<> pause = sleepFor(outlivingStep);
        co_await pause;
    }
    require(secondsNow() > certificate.validBefore(), shortNotExpired);
}

// Valid from a minute ago for as long as the untrusted pair's load and login showed it needs.
Task<std::string> signShortCertificate(const CertificateRun &run)
{
    const std::string validity = "-1m:+" + std::to_string(shortValiditySeconds(run.untrustedSeconds)) + "s";
    return curveSignature({"-q", "-s", run.file("ca").string(), "-I", "short-agent-cert", "-n",
                           run.fixture.username, "-V", validity, run.file("user.pub").string()},
                          "", std::nullopt);
}

Task<> shortCertificate(CertificateRun &run)
{
    Task<std::string> signing = signShortCertificate(run);
    co_await signing;
    const fs::path shortFile = run.file("user-cert.pub");
    const kit::SSHUserCertificate certificate(readKeyFiles({shortFile}).front());
    run.agent.setLifetimeChoice(kit::AgentKeyLifetime::untilStop);
    Task<> loading = loadWith(run, shortFile, certificateFixturePassphrase);
    co_await loading;
    const std::optional<kit::AgentIdentity> shortIdentity = firstCertificateIdentity(run.agent);
    require(shortIdentity.has_value(), shortNotLoaded);
    Task<TerminalWindowController *> valid = connectAndWait(run, shortNotLaunched, certificateMarker);
    co_await valid;

    Task<> outlived = outlive(certificate);
    co_await outlived;
    Task<> refreshing = run.agent.refresh();
    co_await refreshing;
    const std::vector<std::string> ids = identityIds(run.agent);
    require(std::find(ids.begin(), ids.end(), shortIdentity->id()) != ids.end(), removedBeforeGrace);
    Task<> expired = connectRefused(run, expiredNotLaunched, lifetimeOverrode);
    co_await expired;
    Task<> clearing = run.agent.remove(true);
    co_await clearing;
}

// Both forms and the selection gone within 250 rounds.
Task<> twoSecondPair(CertificateRun &run)
{
    ManagedAgent &agent = run.agent;
    agent.setLifetime(2);
    Task<> loading = loadWith(run, run.file(goodCertificateName), certificateFixturePassphrase);
    co_await loading;
    require(agent.identities().size() == 2, pairNotLoaded);
    const std::optional<kit::AgentIdentity> certificate = firstCertificateIdentity(agent);
    agent.setSelection(certificate ? std::optional(certificate->id()) : std::nullopt);
    for (int round = 0; round < pairRounds; ++round) {
        if (agent.identities().empty())
            continue;
        Task<> pause = sleepFor(pairStep);
        co_await pause;
        Task<> refreshing = agent.refresh();
        co_await refreshing;
    }
    require(agent.identities().empty() && !agent.selection(), pairNotExpired);
    printLine(
        "PASS certificate authenticates before its date, remains in OpenSSH grace window yet server rejects "
        "expiry under Until Agent Stops; explicit two-second lifetime removes both forms/selection");
}

bool pairWithOneFingerprint(const ManagedAgent &agent)
{
    const std::optional<kit::AgentIdentity> certificate = firstCertificateIdentity(agent);
    const std::optional<kit::AgentIdentity> plain = firstPlainIdentity(agent);
    return agent.identities().size() == 2 && certificate && plain &&
           plain->fingerprint() == certificate->fingerprint();
}

Task<> keyTypes(CertificateRun &run)
{
    for (const char *name : algorithms) {
        run.agent.setSource(run.file(std::string(name) + ".qkf"));
        run.agent.setCertificatePath(run.file(std::string(name) + "-certificate.pub").string());
        run.agent.setLifetime(3600);
        // Unencrypted: the passphrase stays as the last load left it, empty.
        Task<> loading = run.agent.addKey();
        co_await loading;
        require(pairWithOneFingerprint(run.agent), algorithmFailed);
        Task<TerminalWindowController *> login = connectAndWait(run, algorithmNotLaunched, certificateMarker);
        co_await login;
        Task<> clearing = run.agent.remove(true);
        co_await clearing;
    }
}

Task<> finalChecksAndStop(CertificateRun &run)
{
    const std::vector<std::string> sources =
        readKeyFiles({run.file(encryptedKeyName), run.file(goodCertificateName)});
    require(sources == run.sourceSnapshots && holdsOnlySocket(run.agentFolder) &&
                sshTrustUntouched(run.model),
            stateChanged);
    Task<> stopping = run.agent.stop();
    co_await stopping;
    require(!run.agent.running() && !onDisk(run.agentFolder), stopRetained);
    printLine("PASS RSA/P256/P384/P521 real agent-backed CA auth and fingerprints; sources/trust unchanged; "
              "final owned "
              "Stop cleanup");
}

} // namespace

Task<> certificateRemovalAndExpiry(CertificateRun &run)
{
    Task<> removal = removalAndUntrusted(run);
    co_await removal;
    Task<> shortLived = shortCertificate(run);
    co_await shortLived;
    Task<> pair = twoSecondPair(run);
    co_await pair;
    Task<> types = keyTypes(run);
    co_await types;
    Task<> closing = finalChecksAndStop(run);
    co_await closing;
}

} // namespace app::verification
