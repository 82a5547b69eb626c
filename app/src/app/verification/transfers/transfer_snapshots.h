/*
 * The transfer snapshot suite behind "transfers", "transfers-ui" and "transfers-auth": the
 * key's checks first ("transfers" the plain checks, "transfers-auth" the password ones), then the
 * File Transfer window filled with sample values, captured in both directions and both
 * appearances: transfer-upload-light.png, transfer-upload-dark.png, transfer-download-light.png,
 * transfer-download-dark.png.
 */
#pragma once

#include "app/tasks/bounded_wait.h"
#include "app/tasks/task.h"

#include "kit/transfer/transfer_choices.h"

#include <string>
#include <string_view>

namespace app {

class AppModel;

namespace verification {

// `prefix` and the direction's raw value in lower case: the stem of a File Transfer window
// capture in that direction.
std::string directionCaptureStem(std::string_view prefix, kit::TransferDirection direction);

// The suite short of its end: the folder made, the checks the key asks for, the captures.
// `suite` is the variable's value; `sleep` replaces the pauses in tests. Throws what the checks
// throw, and "Missing File Transfer window".
Task<> runTransferSnapshots(AppModel &model, std::string directory, std::string suite, WaitSleep sleep = {});

} // namespace verification
} // namespace app
