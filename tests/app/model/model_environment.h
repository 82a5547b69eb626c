/*
 * ModelEnvironment: a private world for one AppModel in a test. A temporary folder holds the
 * user defaults (QSettings' user path), the user data folder ($XDG_DATA_HOME) and, for a
 * verification run, the APP_STORE sessions file; the environment is put back afterwards.
 */
#pragma once

#include "../../kit/kit_test_support.h"

#include "app/application/app_model.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace app_test {

class ModelEnvironment {
public:
    enum class Store { user, appStore };

    explicit ModelEnvironment(Store store = Store::appStore);
    ~ModelEnvironment();
    ModelEnvironment(const ModelEnvironment &) = delete;
    ModelEnvironment &operator=(const ModelEnvironment &) = delete;

    const std::filesystem::path &root() const { return folder_.path(); }
    // APP_STORE's file, or the user data folder's kestrune/connections.json.
    std::filesystem::path connectionsFile() const;
    // The settings file the model's QSettings reads.
    std::filesystem::path defaultsFile() const;
    // Writes the user defaults file as raw text lines of its [General] group.
    void writeDefaults(const std::string &lines) const;
    void setAppStore(const std::string &value) const;

    std::unique_ptr<app::AppModel> makeModel(app::AppModelServices services = {}) const;

private:
    kit_test::TemporaryFolder folder_;
    Store store_;
    std::optional<std::string> savedAppStore_;
    std::optional<std::string> savedDataHome_;
};

// A saved-sessions file holding `profiles` as the store writes it.
void writeSessions(const std::filesystem::path &file, const std::vector<kit::ConnectionProfile> &profiles);

kit::ConnectionProfile sshProfile(const std::string &name, const std::string &host = "host.example");

// A new terminal window of the model whose session (/bin/sleep 60) runs until something stops it.
app::TerminalSession &showRunningSession(app::AppModel &model);

} // namespace app_test
