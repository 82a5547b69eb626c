/*
 * The first phase of the Windows key-exchange order scenario ("windows-kex" and
 * "windows-kex-remaining"): the mode, the fixture, the front, warning and backend default orders,
 * the pinned base profile, the five-section "Kex.reg" in the data folder, then in full mode the
 * mixed import review and otherwise the export converted and stored directly, the base profile
 * replaced by the imported "Order", and the helper's stored Default Settings with the backend
 * order, then the PASS line. Every failure is thrown.
 */
#pragma once

#include "app/tasks/bounded_wait.h"
#include "app/verification/windowsimport/order_import_review.h"
#include "app/verification/windowsimport/order_kit.h"

#include "kit/records/connection_profile.h"

#include <string>
#include <vector>

namespace app {

class AppModel;

namespace verification {

inline constexpr char windowsKexMarker[] = "KEX_ORDER_OK";

// Each written joined by commas.
struct KexOrderLists {
    AlgorithmOrder front; // dh-group14-sha1 before the stock order
    AlgorithmOrder warning; // WARN and ecdh before the rest of the stock order
    AlgorithmOrder backend; // ecdh before the stock order: the helper's stored default
};

KexOrderLists kexOrderLists();

// The five sections of "Kex.reg", in order; the last (Invalid) is skipped.
std::vector<order_kit::Section> kexOrderSections(const KexOrderLists &lists);

struct KexOrderPhase {
    bool remaining = false; // from APP_SNAPSHOT_SUITE, "windows-kex-remaining"; else full
    order_kit::Fixture fixture;
    // The imported "Order", replacing the profile first built.
    kit::ConnectionProfile baseProfile;
    KexOrderLists lists;
    // Full mode: the imported list after Redo; otherwise the converted sessions as stored.
    std::vector<kit::ConnectionProfile> imported;
};

// Creates `directory`, reads the fixture, writes "Kex.reg", reviews or stores it, writes the
// helper's stored Default Settings and prints "PASS Windows KEX mixed review/...". Throws a
// ProfileError with the fixture's, the review's or "Remaining KEX setup failed", or the error of
// the file, the conversion, the store, the preview, the import or the archive.
Task<KexOrderPhase> windowsKexFirstPhase(AppModel &model, std::string directory, WaitSleep sleep = {});

} // namespace verification
} // namespace app
