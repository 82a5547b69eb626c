/*
 * The clean-up tests (transfer_cleanup.h).
 */
#include "app/verification/transfers/transfer_cleanup.h"

#include "app/application/app_model.h"
#include "app/transfer/private_stage.h"
#include "app/verification/transfers/transfer_files.h"

#include "kit/trust/host_key_trust_store.h"

#include <algorithm>

namespace app::verification {

bool noPersistentTrust(const AppModel &model)
{
    const std::filesystem::path trust =
        model.storageDirectory() / std::string(kit::HostKeyTrustStore::trustFileName);
    return probeFile(trust).kind == FileKind::missing;
}

bool noStagingLeft(const std::filesystem::path &folder) { return !firstStageIn(folder); }

std::optional<std::filesystem::path> firstStageIn(const std::filesystem::path &folder)
{
    for (const std::string &name : folderEntries(folder))
        if (name.starts_with(downloadStagePrefix))
            return folder / name;
    return std::nullopt;
}

bool agentStopped(const AppModel &model) { return !model.managedAgent().running(); }

} // namespace app::verification
