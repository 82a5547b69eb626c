/*
 * A saved profile's round trips and the untouched trust file (profile_round_trip.h).
 */
#include "app/verification/core/profile_round_trip.h"

#include "app/application/app_model.h"

#include "kit/records/session_archive.h"
#include "kit/trust/host_key_trust_store.h"

#include <algorithm>
#include <filesystem>
#include <vector>

namespace app::verification {

kit::ConnectionProfile blankDraft()
{
    return kit::ConnectionProfile("", kit::ConnectionKind::ssh, "", std::nullopt, "", "", 9600);
}

bool survivesSaveLoadReload(AppModel &model, const kit::ConnectionProfile &profile)
{
    model.save(profile);
    model.setDraft(blankDraft());
    model.loadSelected();
    if (model.draft() != profile)
        return false;
    const AppModel reloaded;
    return std::ranges::find(reloaded.connections(), profile) != reloaded.connections().end();
}

bool survivesArchive(const kit::ConnectionProfile &profile)
{
    return survivesArchive(std::vector<kit::ConnectionProfile>{profile});
}

bool survivesArchive(const std::vector<kit::ConnectionProfile> &profiles)
{
    return kit::SessionArchive::decode(kit::SessionArchive(profiles).encoded()).profiles() == profiles;
}

bool survivesPersistence(AppModel &model, const kit::ConnectionProfile &profile)
{
    return survivesSaveLoadReload(model, profile) && survivesArchive(profile);
}

bool sshTrustUntouched(const AppModel &model)
{
    std::error_code error;
    return !std::filesystem::exists(model.storageDirectory() / kit::HostKeyTrustStore::trustFileName,
                                    error) &&
           !error;
}

} // namespace app::verification
