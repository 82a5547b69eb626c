/*
 * StorageLocations (storage_locations.h). The user data folder comes from QStandardPaths, which
 * follows $XDG_DATA_HOME and falls back to ~/.local/share.
 */
#include "app/model/storage_locations.h"

#include <QStandardPaths>

#include <cstdlib>

namespace app {

namespace {

constexpr char connectionsFileName[] = "connections.json";
constexpr char storageFolderName[] = "Morva";
constexpr char dataFolderName[] = "kestrune";

} // namespace

StorageLocations StorageLocations::from(const std::optional<std::string> &appStore,
                                        const std::filesystem::path &userDataFolder)
{
    StorageLocations locations;
    locations.isTest = appStore.has_value();
    if (!appStore) {
        locations.connectionsFile = userDataFolder / dataFolderName / connectionsFileName;
    } else {
        locations.connectionsFile = *appStore;
        // A relative path would follow whatever the current folder happens to be.
        if (!locations.connectionsFile.is_absolute())
            locations.problem = "APP_STORE must name the saved-sessions file by an absolute path.";
    }
    locations.storageDirectory = locations.dataFolder() / storageFolderName;
    return locations;
}

StorageLocations StorageLocations::fromEnvironment()
{
    std::optional<std::string> appStore;
    if (const char *value = std::getenv("APP_STORE"))
        appStore = value;
    const QString userData = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return from(appStore, userData.toStdString());
}

} // namespace app
