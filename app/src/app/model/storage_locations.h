/*
 * StorageLocations: where the saved-sessions file and the helper storage folder live, fixed once
 * at start-up from the environment. APP_STORE names the sessions file of a verification run;
 * otherwise the data folder is $XDG_DATA_HOME/kestrune. AppModel keeps the result.
 */
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace app {

struct StorageLocations {
    std::filesystem::path connectionsFile;
    // The helper storage folder: "Morva" inside the data folder.
    std::filesystem::path storageDirectory;
    // APP_STORE was set, with any value: a verification run.
    bool isTest = false;
    // Why the sessions file must not be read or written (APP_STORE not an absolute path).
    std::optional<std::string> problem;

    // The folder that holds the sessions file.
    std::filesystem::path dataFolder() const { return connectionsFile.parent_path(); }

    // Creates nothing.
    static StorageLocations fromEnvironment();
    // The same, from the value of APP_STORE (absent: unset) and the user data folder.
    static StorageLocations from(const std::optional<std::string> &appStore,
                                 const std::filesystem::path &userDataFolder);
};

} // namespace app
