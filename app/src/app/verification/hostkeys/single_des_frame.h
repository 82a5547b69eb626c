/*
 * The single-DES scenario's frame: its four modes, its fixture (the host-key fixture alone), the
 * three cipher orders, the template profile (single DES first and on, pinned, data re-key), the
 * helper's Default Settings for the switch, the trust check, the wait for one finished
 * connection with its cipher and re-key, the Cipher page in five states and the finish line. The
 * phases between run from ssh2DESSnapshots in mode order; each throws its sentence, which the
 * shared failure exit prints after every session is stopped.
 */
#pragma once

#include "app/tasks/bounded_wait.h"
#include "app/tasks/task.h"
#include "app/verification/hostkeys/host_key_pin_fixture.h"
#include "app/verification/hostkeys/policy_scenario.h"

#include "kit/channel/session_event_log.h"
#include "kit/records/connection_profile.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace app {
class AppModel;
class TerminalWindowController;
} // namespace app

namespace app::verification {

inline constexpr char missingDESFixture[] = "Missing disposable DES fixture";
inline constexpr char desChangedTrust[] = "DES changed trust";
inline constexpr char desMarker[] = "SSH2_DES_OK";
inline constexpr char desLaunchFailed[] = "DES launch failed";
// What the helper's event log calls the cipher single DES negotiates.
inline constexpr char singleDESLabel[] = "single-DES CBC";
inline constexpr char aesLabel[] = "AES";

// Its modes are policyModes(singleDESTarget): "-layout" at the end of the suite value,
// "windows-ssh2-des" at its start.
inline constexpr char singleDESTarget[] = "ssh2DESSnapshots";

// readHostKeyFixture with "Missing disposable DES fixture" for the path and the key alike.
PinFixture readSingleDESFixture();

// "des", then the stock cipher order without it; and "WARN", then that order without it.
std::vector<std::string> singleDESFirstOrder();
std::vector<std::string> warnFirstOrder();

// "Single DES": the data re-key session to the fixture with its marker SSH2_DES_OK, the
// single-DES-first order, single DES on and the fixture's fingerprint as its pin.
kit::ConnectionProfile singleDESProfile(const PinFixture &fixture);

// "Present=1", "SSH2DES=" with 1 or 0, "Cipher=" with the single-DES-first order joined by
// commas, each line ended by a line feed.
std::string singleDESDefaults(bool singleDES);

// What every phase reads and leaves for the next.
struct SingleDESRun {
    AppModel &model;
    std::string directory;
    PolicyModes modes;
    PinFixture fixture;
    // In the Windows modes the imported "Enabled" session once the import has been checked.
    kit::ConnectionProfile templateProfile;
    // The Windows modes' imported sessions by name; empty otherwise.
    ImportedProfiles imported = {};
    WaitSleep sleep = {};
};

// A launch's profile: the template with `change` made to its options, or in the Windows modes the
// importedSession `windowsName` in its place.
kit::ConnectionProfile singleDESVariant(const SingleDESRun &run, std::string_view windowsName,
                                        const std::function<void(kit::ConnectionOptions &)> &change);

// singleDESDefaults as the helper's Default Settings file, through the shared private writer.
void writeSingleDESDefaults(const SingleDESRun &run, bool singleDES);

// Nothing named like the trust file lies in the helper storage folder, not even a dangling link;
// otherwise ProfileError desChangedTrust.
void requireTrustUntouched(const AppModel &model);

// The log names `label` with "outbound encryption" and with "inbound encryption" (ProfileError
// "Expected <label> in <direction>", outbound judged first), and a data re-key ("Missing DES
// post-rekey output").
void judgeDESConnection(const kit::SessionEventLog &log, std::string_view label);

// The window's session has ended with the marker (its sheets accepted once); then its log as
// judgeDESConnection judges it, read once, and requireTrustUntouched. The wait's errors pass.
Task<> singleDESCompleted(const SingleDESRun &run, TerminalWindowController &window, std::string label);

// "enabled", "disabled", "inherited", "backend-order" (single DES on, the cipher order unset)
// and "nonssh" (raw, single DES on), or the imported "Enabled", "Disabled", "Missing",
// "InheritedOrder" and "Dormant".
std::vector<DraftState> singleDESPageStates(const kit::ConnectionProfile &templateProfile,
                                            const ImportedProfiles &imported, bool windows);

// The phases, defined beside their own checks, in the order they run.
// The Windows modes: the imported "Enabled" keeps single DES on, the single-DES-first order and
// the fixture's pin, and takes the template's place.
void singleDESImportCheck(SingleDESRun &run);
// The full modes: Save, Load, reload, archive and the Default Settings entry, then the first
// launch, whose live settings withhold the Cipher page; its window.
Task<TerminalWindowController *> singleDESFirstLaunch(SingleDESRun &run);
// Restart of that window past three draft edits, then the launches that set explicit values
// against the inherited ones; their PASS line.
Task<> singleDESLaunches(SingleDESRun &run, TerminalWindowController &first);
// The WARN-first warning cancelled then continued, the wrong pin refused and the unpinned key
// asked about; their PASS line.
Task<> singleDESWarnings(SingleDESRun &run);

// "PASS saved SSH-2 single-DES; SNAPSHOT done " and the folder.
std::string singleDESFinishLine(std::string_view directory);

} // namespace app::verification
