/*
 * The host-key order scenario's frame: its three modes, its fixture, the base profile with the
 * explicit order (rsa first) that every phase starts from, the configuration page on the
 * "Host keys" category with its recorded frame, and the finish line. The phases run in mode
 * order from hostKeyOrderSnapshots; each throws its sentence, which the shared failure exit
 * prints after every session is stopped.
 */
#pragma once

#include "app/tasks/bounded_wait.h"
#include "app/tasks/task.h"
#include "app/verification/core/order_page_captures.h"
#include "app/verification/hostkeys/host_key_pin_fixture.h"

#include "kit/records/connection_profile.h"

#include <string>
#include <string_view>
#include <vector>

namespace app {
class AppModel;
}

namespace app::verification {

inline constexpr char missingHostKeyOrderFixture[] = "Missing Host-key fixture";
inline constexpr char hostKeyOrderKeyNotPrivate[] = "Host-key fixture key must stay private";
inline constexpr char hostKeyOrderMarker[] = "HOST_ORDER_OK";

// Exactly one is set, from APP_SNAPSHOT_SUITE: "host-key-order", "-layout" or "-remaining".
struct HostKeyOrderModes {
    bool full = false;
    bool layout = false;
    bool remaining = false;
};

HostKeyOrderModes hostKeyOrderModes();

// readHostKeyFixture with "Missing Host-key fixture" and the key rule's own sentence.
PinFixture readHostKeyOrderFixture();

// rsa, then the stock host-key identifiers without it: the WARN marker stays.
std::vector<std::string> explicitHostKeyOrder();

// "Host-key order": the data re-key session to the fixture with its marker HOST_ORDER_OK,
// pinned to the fixture's fingerprint, with the explicit order.
kit::ConnectionProfile hostKeyOrderProfile(const PinFixture &fixture);

// What every phase reads and leaves for the next.
struct HostKeyOrderRun {
    AppModel &model;
    std::string directory;
    HostKeyOrderModes modes;
    PinFixture fixture;
    kit::ConnectionProfile profile;
    // The configuration window on the host-key page with the base profile as its draft, and its
    // frame, which no later capture may change.
    OrderPage configuration = {};
    WaitSleep sleep = {};
};

// "PASS Host-key lifecycle and warning checks" in full mode, "PASS Host-key remaining visual
// checks" otherwise, then "; SNAPSHOT done " and the folder.
std::string hostKeyOrderFinishLine(const HostKeyOrderModes &modes, std::string_view directory);

// The phases of the full and layout modes, defined beside their own checks: the lifecycle before
// the configuration page, the captures on it, then the weak-key warning.
Task<> hostKeyOrderLifecycle(HostKeyOrderRun &run);
Task<> hostKeyOrderVisuals(HostKeyOrderRun &run);
Task<> hostKeyOrderWarning(HostKeyOrderRun &run);

// The phases of the full and remaining modes (host_key_order_remaining.h): the helper's stored
// order, then the pin that matches nothing.
Task<> hostKeyOrderInherited(HostKeyOrderRun &run);
Task<> hostKeyOrderPinMismatch(HostKeyOrderRun &run);

} // namespace app::verification
