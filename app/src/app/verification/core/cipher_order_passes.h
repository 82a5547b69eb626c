/*
 * What the two cipher-order scenarios (the built profiles' and the Windows import's) prove alike:
 * the event-log groups of a cipher used both ways, the Cipher page withheld from a live session's
 * Change Settings, and a session without an order of its own taking the helper's stored one.
 */
#pragma once

#include "app/tasks/bounded_wait.h"
#include "app/tasks/task.h"
#include "app/verification/core/data_rekey_session.h"

#include "kit/records/connection_profile.h"

#include <array>
#include <string>
#include <string_view>

namespace app {
class AppModel;
}

namespace app::verification {

inline constexpr char cipherCategory[] = "Connection/SSH/Cipher";

// The cipher's name with "outbound encryption", and with "inbound encryption". The groups view
// `cipher`, which must outlive them.
std::array<LoggedTogether, 2> negotiatedBothWays(std::string_view cipher);

// The helper's stored Default Settings: the stock order, which puts aes first.
std::string backendCipherSettings();

// Change Settings on the current session must not offer the Cipher page ("Live Cipher
// unexpectedly enabled"); the configuration is cancelled again.
void liveCipherPageWithheld(AppModel &model);

// The helper's stored Default Settings written with backendCipherSettings, then `missing` (no
// order of its own) launched and waited for to its marker and end; its session must log `cipher`
// both ways. Throws "Inherited cipher launch failed" and "Cipher backend inheritance lost".
Task<> inheritStoredCipherOrder(AppModel &model, kit::ConnectionProfile missing, std::string marker,
                                std::string cipher, WaitSleep sleep = {});

// cancelWarnedLaunch with the cipher sentences ("Cipher Cancel launch failed", "Cipher Cancel
// warning missing", "Cipher Cancel continued or trust changed"): a weak-algorithm warning, and no
// trust file after it.
Task<> cancelWarnedCipherOrder(AppModel &model, kit::ConnectionProfile warned, std::string marker,
                               WaitSleep sleep = {});

} // namespace app::verification
