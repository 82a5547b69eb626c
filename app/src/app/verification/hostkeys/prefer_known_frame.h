/*
 * The prefer-known-host-keys scenario's frame: its four modes, its fixture (the host-key fixture
 * with the trust line of the server's RSA key), the trust file seeded with that line alone, the
 * scenario profile (Ed25519 first, the policy on, pinned, data re-key), the two routines the
 * connecting phases share, the Host keys page in four states and the finish line. The phases
 * between run from preferKnownHostKeysSnapshots in mode order; each throws its sentence, which
 * the shared failure exit prints after every session is stopped.
 */
#pragma once

#include "app/tasks/bounded_wait.h"
#include "app/tasks/task.h"
#include "app/verification/hostkeys/host_key_pin_fixture.h"
#include "app/verification/hostkeys/policy_scenario.h"

#include "kit/channel/session_event_log.h"
#include "kit/records/connection_profile.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace app {
class AppModel;
class TerminalWindowController;
} // namespace app

namespace app::verification {

inline constexpr char missingPreferKnownFixture[] = "Missing disposable prefer-known fixture";
inline constexpr char invalidFixtureCache[] = "Invalid fixture cache";
inline constexpr char preferKnownMarker[] = "KNOWN_POLICY_OK";
// The longest trust line the fixture may hand over, in bytes.
inline constexpr std::size_t cachedKeyLimit = 4096;

// Its modes are policyModes(preferKnownTarget): "-layout" at the end of the suite value,
// "windows-prefer-known" at its start.
inline constexpr char preferKnownTarget[] = "preferKnownHostKeysSnapshots";

struct PreferKnownFixture {
    PinFixture login;
    // One trust-file line for the server's RSA key, written to the trust file unchanged.
    std::string cachedKey;
};

// "rsa2@<port>:127.0.0.1 " at its start, at most cachedKeyLimit bytes, and one piece once split
// at every line separator (LF, VT, FF, CR, NEL, LS, PS) with the empty pieces dropped, so a
// trailing LF (or CR) is kept while a second line is not.
bool cachedKeyFits(std::string_view cachedKey, std::int64_t port);

// readHostKeyFixtureFile with "Missing disposable prefer-known fixture" for the path and the key,
// then "cachedKey" (kit::DecodingError when missing) and invalidFixtureCache unless it fits.
PreferKnownFixture readPreferKnownFixture();

// Ed25519, then RSA, then the rest of the stock host-key order.
std::vector<std::string> preferKnownHostKeyOrder();

// "Prefer known": the data re-key session to the fixture with its marker KNOWN_POLICY_OK, the
// order above, the policy on and the fixture's fingerprint as its pin.
kit::ConnectionProfile preferKnownProfile(const PreferKnownFixture &fixture);

// The trust file in the helper storage folder and the bytes seeded into it.
struct SeededTrust {
    std::filesystem::path file;
    std::string bytes;
};

// The storage folder prepared private, then `cachedKey` as the whole trust file (0600, replaced
// whole). Throws the platform's errors and prepareHelperStorageFolder's.
SeededTrust seedPreferKnownTrust(const AppModel &model, std::string cachedKey);

// What every phase reads and leaves for the next.
struct PreferKnownRun {
    AppModel &model;
    std::string directory;
    PolicyModes modes;
    PreferKnownFixture fixture;
    SeededTrust trust;
    // In the Windows modes the imported "Enabled" session once the import has been checked.
    kit::ConnectionProfile profile;
    // The Windows modes' imported sessions by name; empty otherwise.
    ImportedProfiles imported = {};
    WaitSleep sleep = {};
};

// "enabled", "disabled", "inherited" (the host-key order unset too) and "nonssh" (raw, policy
// on), or the imported "Enabled", "Disabled", "Missing" and "Dormant".
std::vector<DraftState> preferKnownPageStates(const kit::ConnectionProfile &profile,
                                              const ImportedProfiles &imported, bool windows);

// The trust file read whole is still the seed; otherwise ProfileError "Policy changed trust
// cache". Its read errors pass.
void requireSeededTrust(const PreferKnownRun &run);

// The session logged that it took a host-key question, even one answered since.
bool askedAboutHostKey(const kit::SessionEventLog &log);

// Up to 300 rounds, 20 ms apart while the window's current session (read afresh) still runs.
Task<> awaitSessionEnd(const PreferKnownRun &run, const TerminalWindowController &window);

// The window's session has stopped running without printing the marker.
bool endedWithoutMarker(const TerminalWindowController &window);

// The session of a launched fixture window has ended with the marker (its sheets accepted
// once), after a data re-key ("Missing post-rekey traffic"), with the trust file still the seed
// ("Policy changed trust cache"). The wait's and the read's errors pass.
Task<> preferKnownCompleted(const PreferKnownRun &run, TerminalWindowController &window);

// `profile` launched ("Prefer-known launch failed"); the helper asks about the uncached Ed25519
// key within 300 rounds ("Uncached Ed25519 not selected or trust bypassed"); Connect Once; then
// preferKnownCompleted.
Task<> preferKnownOrdinaryEd(const PreferKnownRun &run, kit::ConnectionProfile profile);

// The phases, defined beside their own checks: the Windows modes' check of the imported
// sessions, which puts "Enabled" in place of the profile; then in the full modes the connecting
// phases, from the Windows Default Settings to the pins.
Task<> preferKnownImportCheck(PreferKnownRun &run);
Task<> preferKnownConnections(PreferKnownRun &run);

// "PASS prefer-known policy; SNAPSHOT done " and the folder.
std::string preferKnownFinishLine(std::string_view directory);

} // namespace app::verification
