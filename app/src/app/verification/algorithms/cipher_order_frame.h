/*
 * The cipher-order scenario's frame: its three modes, its fixture, the stock, explicit (chacha20
 * first) and warned (WARN first) orders, the pinned data re-key profile every phase starts from
 * and the finish line; what the Windows cipher-order scenario proves alike is in the core
 * (core/cipher_order_passes.h). The phases run in mode order from
 * cipherOrderSnapshots; each throws its sentence, which the shared failure exit prints after every
 * session is stopped.
 */
#pragma once

#include "app/tasks/bounded_wait.h"
#include "app/tasks/task.h"
#include "app/verification/core/pinned_fixture.h"

#include "kit/records/connection_profile.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {
class AppModel;
}

namespace app::verification {

inline constexpr char missingCipherFixture[] = "Missing Cipher fixture";
inline constexpr char cipherFixtureKeyNotPrivate[] = "Cipher fixture key must stay private";
inline constexpr char cipherOrderMarker[] = "CIPHER_ORDER_OK";

// From APP_SNAPSHOT_SUITE: "cipher-order" sets full; "cipher-order-layout" and
// "cipher-order-layout-remaining" set layout, the latter also layoutRemaining.
struct CipherOrderModes {
    bool full = false;
    bool layout = false;
    bool layoutRemaining = false;
};

CipherOrderModes cipherOrderModes();

// readHostKeyFixture with "Missing Cipher fixture" and the key rule's own sentence.
PinFixture readCipherOrderFixture();

// chacha20, then the stock cipher identifiers without it: the WARN marker stays.
std::vector<std::string> explicitCipherOrder();
// WARN, then the explicit order without it: every cipher is below the marker.
std::vector<std::string> warnedCipherOrder();

// "Cipher order": the data re-key session to the fixture with its marker CIPHER_ORDER_OK, pinned
// to the fixture's fingerprint, with the explicit order.
kit::ConnectionProfile cipherOrderProfile(const PinFixture &fixture);
// The profile, its id and every other field kept, with this cipher order (none: the helper's).
kit::ConnectionProfile withCipherOrder(kit::ConnectionProfile profile,
                                       std::optional<std::vector<std::string>> order);

// "PASS Cipher lifecycle and warning checks" in full mode, "PASS Cipher remaining visual checks"
// otherwise, then "; SNAPSHOT done " and the folder.
std::string cipherOrderFinishLine(const CipherOrderModes &modes, std::string_view directory);

// What every phase reads.
struct CipherOrderRun {
    AppModel &model;
    std::string directory;
    CipherOrderModes modes;
    kit::ConnectionProfile profile;
    WaitSleep sleep = {};
};

// Full mode, before the pictures (cipher_order_lifecycle.cpp): Save, Load, reload, an archive and
// Default Settings; the launch with the live Cipher page withheld; ChaCha20 both ways with the
// data re-key; Restart with the captured order.
Task<> cipherOrderLifecycle(CipherOrderRun &run);
// Every mode (cipher_order_visuals.cpp): the Cipher page for the explicit, inherited and non-SSH
// drafts, in both appearances or the remaining ones, the window's frame unchanged.
Task<> cipherOrderVisuals(CipherOrderRun &run);
// Full mode, after the pictures (cipher_order_warning.cpp): the warned order's sheet captured and
// continued once, the helper's stored order inherited, and the warned order cancelled.
Task<> cipherOrderWarnings(CipherOrderRun &run);

} // namespace app::verification
