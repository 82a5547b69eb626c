/*
 * The crash ready path's rule (crash_ready_path.h).
 */
#include "app/verification/agent/crash_ready_path.h"

#include "app/verification/core/fixture_constants.h"
#include "app/verification/core/private_path.h"

#include <filesystem>
#include <string>

namespace app::verification {

bool acceptedCrashReadyPath(std::string_view path)
{
    if (!isPrivatePath(path))
        return false;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    const std::filesystem::path prefix = kAgentCrashFixturePrefix;
    const std::string name = folder.filename().string();
    return folder.parent_path() == prefix.parent_path() && name.starts_with(prefix.filename().string()) &&
           name.size() > prefix.filename().string().size() && isPrivateDataFolder(folder);
}

} // namespace app::verification
