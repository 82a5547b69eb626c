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

void writeHelperDefaultSettings(const std::filesystem::path &storage, std::string_view content)
{
    prepareHelperStorageFolder(storage);
    const std::filesystem::path file = helperDefaultSettingsFile(storage);
    prepareHelperStorageFolder(file.parent_path());
    kit::PrivateSessionFile::write(content, file);
}

} // namespace app::verification
