/*
 * What every transfer scenario leaves behind when it passes, each as one test: no host key
 * trusted for good, no download stage left beside a destination, the private agent not started.
 */
#pragma once

#include <filesystem>
#include <optional>

namespace app {

class AppModel;

namespace verification {

// The helper storage folder holds no host-key trust file.
bool noPersistentTrust(const AppModel &model);

// No name in `folder` begins with the download stage prefix. Throws the listing's
// std::system_error.
bool noStagingLeft(const std::filesystem::path &folder);

// The first download stage `folder` lists in byte order, or none. Throws the listing's
// std::system_error.
std::optional<std::filesystem::path> firstStageIn(const std::filesystem::path &folder);

bool agentStopped(const AppModel &model);

} // namespace verification
} // namespace app
