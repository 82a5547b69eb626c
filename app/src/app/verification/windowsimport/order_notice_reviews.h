/*
 * The read-only conversion-notice reviews of the three algorithm orders ("windows-cipher-review",
 * "windows-host-key-review", "windows-kex-review") as rows of one routine: a one-session export
 * whose order begins with the warning marker reviewed, its report scrolled to each depth and
 * captured light and dark, then the check that nothing was saved, opened or started, and Cancel.
 * The settled rows pause after each appearance change and scroll, find the report again and print
 * a probe line; the quick row scrolls once per depth and captures at once.
 */
#pragma once

#include "app/tasks/bounded_wait.h"

#include <span>
#include <string>
#include <string_view>

namespace app {

class AppModel;

namespace verification {

struct OrderNoticeReview {
    std::string_view exportName; // in the data folder
    std::string_view sessionName;
    std::string_view orderValue; // "Cipher", "HostKey", "KEX"
    std::string_view order; // the order it holds, the warning marker first
    std::span<const int> offsets; // pixels below the report's top, in order
    bool settled;
    std::string_view captureStem; // "<stem>-<offset>-<appearance>.png"
    std::string_view probeBeginning; // settled rows only
    std::string_view viewportMissing;
    std::string_view viewportDisappeared; // settled rows only
    std::string_view stateChanged;
    std::string_view passBeginning; // the folder follows
};

extern const OrderNoticeReview cipherNoticeReview;
extern const OrderNoticeReview hostKeyNoticeReview;
extern const OrderNoticeReview kexNoticeReview;

// The review, its captures, the state check and Cancel. Throws a ProfileError with one of the
// row's sentences, or the error of the folder, the write or the preview.
Task<> captureOrderNoticeReview(AppModel &model, std::string directory, const OrderNoticeReview &review,
                                WaitSleep sleep = {});

} // namespace verification
} // namespace app
