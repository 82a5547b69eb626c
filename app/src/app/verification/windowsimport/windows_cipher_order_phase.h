/*
 * The first phase of the Windows cipher-order scenario ("windows-cipher-order", its "-remaining"
 * and "-layout-remaining" keys): the modes, the fixture, the base profile and the five cipher
 * lists, the ten-section "Cipher.reg" in the data folder, then in full mode the mixed import
 * review with its PASS line and otherwise the export converted and stored directly. It answers
 * what the live phase goes on with; every failure is thrown.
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

inline constexpr char windowsCipherOrderMarker[] = "CIPHER_ORDER_OK";

// From APP_SNAPSHOT_SUITE by the snapshot table's rules for windowsCipherOrderSnapshots. The
// review runs unless remaining or layout is set.
struct WindowsCipherOrderModes {
    bool remaining = false;
    bool full = false;
    bool layout = false;
    bool layoutRemaining = false;
};

WindowsCipherOrderModes windowsCipherOrderModes();

// Each written joined by commas.
struct CipherOrderLists {
    AlgorithmOrder order; // what "chacha20,WARN" completes to
    AlgorithmOrder warning; // WARN before the order's ciphers
    AlgorithmOrder gcm; // aesgcm before the stock order
    AlgorithmOrder des; // des before the stock order
    AlgorithmOrder defaults; // what "aes,WARN" completes to
};

CipherOrderLists cipherOrderLists();

// The review's table: "Cipher.reg", 8 converted and 2 skipped, no "PRIVATE_" in a notice, the
// ordering and single-DES notices, the "Cipher ..." sentences and the PASS line.
extern const OrderImportReview cipherOrderImportReview;

struct CipherOrderPhase {
    WindowsCipherOrderModes modes;
    order_kit::Fixture fixture;
    kit::ConnectionProfile baseProfile; // as first built, before any import
    CipherOrderLists lists;
    // Full mode: the imported list after Redo; otherwise the converted sessions as stored.
    std::vector<kit::ConnectionProfile> imported;
};

// The ten sections of "Cipher.reg", in order; the last two (BadCipher, BadPin) are skipped.
std::vector<order_kit::Section> cipherOrderSections(const CipherOrderLists &lists);

// Creates `directory`, reads the fixture, writes "Cipher.reg" and reviews or stores it. Throws a
// ProfileError with the fixture's or the review's sentence, or the error of the file, the
// conversion, the store, the preview, the import or the archive.
Task<CipherOrderPhase> windowsCipherOrderFirstPhase(AppModel &model, std::string directory,
                                                    WaitSleep sleep = {});

} // namespace verification
} // namespace app
