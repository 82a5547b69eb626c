/*
 * The frame of the "agent-certificate" snapshot suite, which runs against the outside
 * certificates fixture (a loopback sshd that trusts one authority): the fixture record and its
 * folder, the encrypted key made from the plain one, the agent started with keys without expiry
 * allowed, the state the phases share, the capture pair of the agent window, the connection wait
 * that answers the agent's confirmation sheets and refuses every trust or credential question,
 * the one failure exit (a "FIXTURE " diagnostic of the current window first) and the phases the
 * run goes through.
 */
#pragma once

#include "app/tasks/task.h"

#include "kit/agent/agent_identity.h"
#include "kit/records/connection_profile.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

class AppModel;
class ManagedAgent;
class TerminalWindowController;

namespace verification {

// The throw-away fixture keys' passphrase: it protects nothing else and is never printed.
inline constexpr std::string_view certificateFixturePassphrase = "Temporary broker credentials \u03c9";

inline constexpr char encryptedKeyName[] = "encrypted-agent \u03ba ;$.qkf";
inline constexpr char goodCertificateName[] = "good cert \u03ba ;$.pub";
inline constexpr char movedKeyName[] = "unavailable-agent-key.qkf";
inline constexpr char movedCertificateName[] = "unavailable-agent-certificate.pub";
inline constexpr char certificateMarker[] = "CERTIFICATE_AUTH_OK";

struct CertificateFixture {
    std::filesystem::path root;
    int port = 0;
    std::string username;
    std::string fingerprint;
};

// Reads the fixture file that APP_CONNECTION_FIXTURE_INFO names: a private file in a
// certificates fixture folder whose "root" is that very folder, spelled plainly. Throws
// kit::ProfileError with the refusal sentence, or the read and decoding errors as they come.
CertificateFixture readCertificateFixture();

// What the phases share from the set-up on.
struct CertificateRun {
    AppModel &model;
    ManagedAgent &agent;
    std::string outputFolder;
    CertificateFixture fixture;
    std::filesystem::path agentFolder{};
    std::vector<std::string> sourceSnapshots{}; // the encrypted key's and good certificate's bytes
    std::string plainId{}; // set by the loading phase
    std::string sharedFingerprint{};
    std::optional<kit::AgentIdentity> certificateIdentity{};
    std::optional<kit::ConnectionProfile> ramProfile{}; // set by the login phase
    double untrustedSeconds = 0; // the untrusted pair's load and refused login, timed by the removal phase

    // A file directly in the fixture folder.
    std::filesystem::path file(std::string_view name) const { return fixture.root / std::string(name); }
};

// The certificate identity (algorithm ending "-cert-v01@openssh.com") and the plain identity
// first listed, or none.
std::optional<kit::AgentIdentity> firstCertificateIdentity(const ManagedAgent &agent);
std::optional<kit::AgentIdentity> firstPlainIdentity(const ManagedAgent &agent);

// The agent window captured light then dark as "<stem>-light.png" and "<stem>-dark.png" in
// the output folder; the dark appearance stays.
Task<> captureCertificatePair(const CertificateRun &run, std::string stem);

// The connection wait: 900 rounds 20 ms apart over the window's session (read once). A host-key
// or warning sheet fails at once; the helper's own local questions are answered empty and any
// credential prompt for the server fails; each new confirmation sheet is answered Allow Once
// (`allow`) or Deny and counted, the first one captured into `captureFolder` when given. Settled
// once the session has ended (when `ended`) and its whole text holds `marker` (when given); then
// fewer than `confirmations` answers fail.
struct CertificateWait {
    bool allow = true;
    int confirmations = 0;
    std::optional<std::string> marker;
    bool ended = true;
    std::optional<std::string> captureFolder;
};
Task<> agentCertificateWait(TerminalWindowController &window, ManagedAgent &agent, CertificateWait wait);

// The 100 ms rounds that may pass while a short certificate, valid before `validBefore`, runs out
// at `now` (seconds since 1970): 0 once past it, 700 while it ends within a minute, and none when
// it ends later than that, which no short certificate does (a misread date would hang).
std::optional<int> outlivingRounds(std::uint64_t validBefore, double now);

// Seconds of validity a short certificate signed now gets: six, or three times `loginSeconds`
// (what a load and a login took earlier in the run) on a machine that slow, since it must outlast
// its own load and login; never so long that outlivingRounds refuses to wait for its end.
int shortValiditySeconds(double loginSeconds);

// The phases, in their order.
Task<> certificateLoading(CertificateRun &run);
Task<> certificateLogins(CertificateRun &run);
Task<> certificateRemovalAndExpiry(CertificateRun &run);

} // namespace verification
} // namespace app
