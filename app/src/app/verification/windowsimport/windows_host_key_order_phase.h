/*
 * The first phase of the Windows host-key order scenario ("windows-host-key-order", its
 * "-remaining" and "-layout" keys): the modes, the fixture with its cached key, the base profile
 * and the four host-key lists, the nine-section "HostKey.reg" in the data folder, then in full
 * mode the mixed import review with its PASS line and otherwise the export converted and stored
 * directly, and the migrated "Order" checked. Also the test a cached key must pass before it is
 * planted as the trust file. Every failure is thrown.
 */
#pragma once

#include "app/tasks/bounded_wait.h"
#include "app/verification/windowsimport/order_import_review.h"
#include "app/verification/windowsimport/order_kit.h"

#include "kit/records/connection_profile.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace app {

class AppModel;

namespace verification {

inline constexpr char windowsHostKeyOrderMarker[] = "HOST_ORDER_OK";

// From APP_SNAPSHOT_SUITE by the snapshot table's rules for windowsHostKeyOrderSnapshots: at
// most one is set.
struct WindowsHostKeyOrderModes {
    bool full = false;
    bool remaining = false;
    bool layout = false;
};

WindowsHostKeyOrderModes windowsHostKeyOrderModes();

// Each written joined by commas.
struct HostKeyOrderLists {
    AlgorithmOrder rsaFirst; // rsa before the stock order
    AlgorithmOrder warnFirst; // WARN before rsaFirst's algorithms
    AlgorithmOrder cachedWarning; // ed25519 alone above the marker, rsa below it
    AlgorithmOrder completed; // what "rsa,WARN" completes to
};

HostKeyOrderLists hostKeyOrderLists();

// The review's table: "HostKey.reg", 7 converted and 2 skipped, no "PRIVATE_" in a notice, the
// ordering notice, the "HostKey ..." sentences and the PASS line.
extern const OrderImportReview hostKeyOrderImportReview;

// The nine sections of "HostKey.reg", in order; the last two (BadOrder, BadPin) are skipped.
std::vector<order_kit::Section> hostKeyOrderSections(const HostKeyOrderLists &lists,
                                                     const order_kit::Fixture &fixture);

// A cached key fit to be planted as the whole trust file, tested in this order: it begins with
// "rsa2@<port>:127.0.0.1 ", is at most 4096 bytes, holds no carriage return, and split at every
// line break (LF, VT, FF, CR, NEL, LS, PS) leaves exactly one non-empty piece.
bool cachedKeyPlantable(std::string_view cachedKey, std::int64_t port);

struct HostKeyOrderPhase {
    WindowsHostKeyOrderModes modes;
    order_kit::Fixture fixture;
    // As first built, then with the rsa-first order once the migrated "Order" was checked.
    kit::ConnectionProfile baseProfile;
    HostKeyOrderLists lists;
    // Full mode: the imported list after Redo; otherwise the converted sessions as stored.
    std::vector<kit::ConnectionProfile> imported;
};

// Creates `directory`, reads the fixture, writes "HostKey.reg", reviews or stores it and checks
// the migrated "Order" ("Migrated order/pins missing"). Throws a ProfileError with the fixture's
// or the review's sentence, or the error of the file, the conversion, the store, the preview,
// the import or the archive.
Task<HostKeyOrderPhase> windowsHostKeyOrderFirstPhase(AppModel &model, std::string directory,
                                                      WaitSleep sleep = {});

} // namespace verification
} // namespace app
