/*
 * writeHelperDefaultSettings (helper_default_settings.h).
 */
#include "app/verification/core/helper_default_settings.h"

#include "app/session/helper_storage_folder.h"

#include "kit/files/private_session_file.h"

namespace app::verification {

std::filesystem::path helperDefaultSettingsFile(const std::filesystem::path &storage)
{
    return storage / "sessions" / "Default%20Settings";
}

void prepareHelperSessionsFolder(const std::filesystem::path &storage)
{
    prepareHelperStorageFolder(storage);
    prepareHelperStorageFolder(helperDefaultSettingsFile(storage).parent_path());
}

void writeHelperDefaultSettings(const std::filesystem::path &storage, std::string_view content)
{
    prepareHelperSessionsFolder(storage);
    kit::PrivateSessionFile::write(content, helperDefaultSettingsFile(storage));
}

} // namespace app::verification
