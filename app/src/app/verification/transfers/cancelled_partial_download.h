/*
 * Cancel Transfer during a partial download, the password transfer checks' last stage: a real
 * download of 8 MiB that the loopback server paces, its password typed on the way, is cancelled
 * from the File Transfer window once the helper has written part of it into the private stage.
 * The destination keeps its bytes, the window reports the cancellation, the helper is reaped and
 * no stage is left.
 */
#pragma once

#include "app/tasks/bounded_wait.h"
#include "app/tasks/task.h"

#include <filesystem>

namespace app {

class AppModel;

namespace verification {

struct TransferFixture;

// In the fixture folder, with the fixture's password, onto `destination`. Returns after its PASS
// line with every terminal window's session stopped; throws the first failure as
// kit::ProfileError, or the file system's own errors.
Task<> cancelPartialDownload(AppModel &model, const TransferFixture &fixture,
                             std::filesystem::path destination, WaitSleep sleep);

} // namespace verification
} // namespace app
