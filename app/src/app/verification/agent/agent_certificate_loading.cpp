/*
 * The loading phase of "agent-certificate": a plain load, six invalid pairings and a two-key
 * certificate batch refused with nothing changed, a wrong passphrase, the settings a load takes
 * when it starts, the certificate listed beside its key with one fingerprint, and both public
 * forms of each exported from the agent's memory after the files are moved away.
 */
#include "app/agent/managed_agent.h"
#include "app/keys/key_tool.h"
#include "app/tasks/worker_call.h"
#include "app/verification/agent/agent_certificate_frame.h"
#include "app/verification/agent/agent_fixture_files.h"
#include "app/verification/agent/agent_scenario_frame.h"
#include "app/verification/core/run_output.h"

#include "kit/files/posix_file.h"

#include <QString>

#include <array>

namespace app::verification {

namespace {

namespace fs = std::filesystem;
using kit::PublicKeyFormat;

constexpr std::array<const char *, 6> invalidCertificates{
    "expired.pub", "future.pub", "mismatch.pub", "host-certificate.pub", "user.pub", "missing.pub"};
constexpr std::string_view wrongPassphrase = "wrong";

constexpr char plainLoadedCertificate[] = "Ordinary loading added a certificate";
constexpr char invalidChanged[] = "Invalid certificate changed identities/retained files or secrets";
constexpr char batchLoaded[] = "Certificate batch did not refuse before loading";
constexpr char wrongPassphraseChanged[] = "Wrong passphrase changed agent";
constexpr char loadNotObserved[] = "Certificate load not observed";
constexpr char capturedLoadFailed[] = "Captured certificate load/identity/cleanup failed: ";
constexpr char exportChanged[] = "Selected export changed public identity";

bool onlyPlainIdentity(const CertificateRun &run)
{
    return identityIds(run.agent) == std::vector<std::string>{run.plainId};
}

Task<> plainLoad(CertificateRun &run)
{
    run.agent.setSource(run.file(encryptedKeyName));
    Task<> loading = loadSelection(run.agent, certificateFixturePassphrase);
    co_await loading;
    require(run.agent.identities().size() == 1 && !firstCertificateIdentity(run.agent),
            plainLoadedCertificate);
    run.plainId = run.agent.identities().front().id();
    run.sharedFingerprint = run.agent.identities().front().fingerprint();
    kit::posix::createFolders(run.outputFolder);
    Task<> captured = captureCertificatePair(run, "agent-certificate-plain");
    co_await captured;
}

// Each pairing refused with the one plain identity, no secret and no work file left.
Task<> refuseInvalidPairs(CertificateRun &run)
{
    run.agent.setLoadCertificate(true);
    for (const char *name : invalidCertificates) {
        run.agent.setCertificatePath(run.file(name).string());
        Task<> loading = loadSelection(run.agent, certificateFixturePassphrase);
        co_await loading;
        require(onlyPlainIdentity(run) && run.agent.keyPassphrase().empty() &&
                    holdsOnlySocket(run.agentFolder),
                invalidChanged);
    }
}

Task<> refuseBatchAndWrongPassphrase(CertificateRun &run)
{
    const fs::path encrypted = run.file(encryptedKeyName);
    run.agent.setCertificatePath(run.file(goodCertificateName).string());
    run.agent.selectSources({encrypted, run.file("other.qkf")});
    Task<> batch = loadSelection(run.agent, certificateFixturePassphrase);
    co_await batch;
    require(messageSays(run.agent, "one private key") && run.agent.identities().size() == 1 &&
                run.agent.keyPassphrase().empty(),
            batchLoaded);

    run.agent.setSource(encrypted);
    Task<> wrong = loadSelection(run.agent, wrongPassphrase);
    co_await wrong;
    require(run.agent.identities().size() == 1 && run.agent.keyPassphrase().empty(), wrongPassphraseChanged);
}

bool capturedLoadHolds(CertificateRun &run)
{
    run.certificateIdentity = firstCertificateIdentity(run.agent);
    return run.agent.identities().size() == 2 && run.certificateIdentity &&
           run.certificateIdentity->fingerprint() == run.sharedFingerprint &&
           run.certificateIdentity->id() != run.plainId && run.agent.keyPassphrase().empty() &&
           messageSays(run.agent, "Plain key and certificate forms loaded") &&
           messageSays(run.agent, "Confirmation is required") && holdsOnlySocket(run.agentFolder);
}

void applyCapturedSettings(const CertificateRun &run, const std::string &certificate, bool load, bool confirm,
                           std::int64_t lifetime)
{
    run.agent.setCertificatePath(certificate);
    run.agent.setLoadCertificate(load);
    run.agent.setConfirmEachUse(confirm);
    run.agent.setLifetime(lifetime);
}

// Settings changed while the load runs reach nothing of it.
Task<> capturedLoad(CertificateRun &run)
{
    ManagedAgent &agent = run.agent;
    agent.setConfirmEachUse(true);
    Task<> load = loadSelectionWhileEditing(agent, certificateFixturePassphrase, loadNotObserved, [&run] {
        applyCapturedSettings(run, run.file("mismatch.pub").string(), false, false, 2);
    });
    co_await load;
    require(capturedLoadHolds(run), capturedLoadFailed + agent.message());
    applyCapturedSettings(run, run.file(goodCertificateName).string(), true, true, 3600);
    agent.setSelection(run.certificateIdentity->id());
    Task<> captured = captureCertificatePair(run, "agent-certificate-loaded");
    co_await captured;
}

// The algorithm and key blob of a public-key line.
std::vector<std::string> leadingPieces(const std::string &line)
{
    std::vector<std::string> pieces;
    for (const QString &piece : QString::fromStdString(line).split(u' ', Qt::SkipEmptyParts)) {
        pieces.push_back(piece.toStdString());
        if (pieces.size() == 2)
            break;
    }
    return pieces;
}

Task<> exportIdentity(CertificateRun &run, const kit::AgentIdentity &identity, PublicKeyFormat format)
{
    const std::string prefix = identity.isCertificate() ? "certificate-" : "plain-";
    const fs::path file = run.file(
        prefix + (format == PublicKeyFormat::authorizedKeys ? "authorized_key.pub" : "ssh2_public_key.pub"));
    Task<> exporting = run.agent.exportSelectedPublicKey(format, file);
    co_await exporting;
    Task<std::string> reading =
        onWorkerThread([quorlet = run.agent.quorlet(), file] { return KeyTool::publicKey(quorlet, file); });
    const std::string line = co_await reading;
    require(leadingPieces(line) == leadingPieces(identity.authorizedKey()) &&
                run.agent.selection() == identity.id() && !run.agent.busy(),
            exportChanged);
}

// Both forms of every listed identity, with the key and certificate files gone.
Task<> exportAfterMoves(CertificateRun &run)
{
    moveWithoutReplacing(run.file(encryptedKeyName), run.file(movedKeyName));
    moveWithoutReplacing(run.file(goodCertificateName), run.file(movedCertificateName));
    const std::vector<kit::AgentIdentity> identities = run.agent.identities();
    for (const kit::AgentIdentity &identity : identities) {
        run.agent.setSelection(identity.id());
        for (PublicKeyFormat format : {PublicKeyFormat::authorizedKeys, PublicKeyFormat::rfc4716}) {
            Task<> exported = exportIdentity(run, identity, format);
            co_await exported;
        }
    }
}

} // namespace

Task<> certificateLoading(CertificateRun &run)
{
    Task<> plain = plainLoad(run);
    co_await plain;
    Task<> invalid = refuseInvalidPairs(run);
    co_await invalid;
    Task<> refused = refuseBatchAndWrongPassphrase(run);
    co_await refused;
    Task<> captured = capturedLoad(run);
    co_await captured;
    Task<> exported = exportAfterMoves(run);
    co_await exported;
    printLine(
        "PASS defaults/plain-only load; invalid pair/batch/passphrase preservation; captured "
        "certificate/lifetime/confirmation; two distinct IDs with standard shared fingerprint; both selected "
        "OpenSSH/RFC4716 exports after source moves; transient/secret cleanup");
}

} // namespace app::verification
