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

bool noStagingLeft(const std::filesystem::path &folder)
{
    const std::vector<std::string> names = folderEntries(folder);
    return std::none_of(names.begin(), names.end(),
                        [](const std::string &name) { return name.starts_with(downloadStagePrefix); });
}

bool agentStopped(const AppModel &model) { return !model.managedAgent().running(); }

} // namespace app::verification
