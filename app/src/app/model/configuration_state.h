/*
 * ConfigurationState: what the configuration window and the settings pages edit, on the main
 * thread: the saved sessions (read and written through kit's ProfileStore), the draft with its
 * saved name, selection and category, the storage and connection errors, the host-key import
 * notices, the two preferences (user_preferences.h), the live reconfiguration's flag and pending
 * size, the serial devices, and the storage locations (storage_locations.h). No widget: the
 * application's model (application/app_model.h) composes it and the windows follow its signals.
 * State and start-up are configuration_state.cpp, saved sessions configuration_sessions.cpp.
 */
#pragma once

#include "app/model/storage_locations.h"

#include "kit/records/connection_profile.h"
#include "kit/records/profile_store.h"
#include "kit/records/session_archive.h"
#include "kit/records/terminal_dimensions.h"
#include "kit/base/uuid.h"

#include <QObject>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace app {

class UndoRegistry;

class ConfigurationState : public QObject {
    Q_OBJECT

public:
    // The id of the Default Settings entry, 00000000-0000-0000-0000-000000000001.
    static constexpr kit::Uuid defaultSettingsID = kit::SessionArchive::defaultSettingsID;
    static constexpr char defaultSettingsName[] = "Default Settings";

    // Start-up: reads the two preferences and the environment, fixes the storage locations and
    // loads the saved sessions: an unreadable file in storageError(), sessions left out in
    // connectionError(), the file kept. Serial devices: `discoverSerialDevices` (empty: the system's).
    explicit ConfigurationState(std::function<std::vector<std::string>()> discoverSerialDevices = {},
                                QObject *parent = nullptr);

    // Published state. Every assignment, equal or not, emits objectWillChange() before the value
    // changes and the property's own signal after.
    const std::vector<kit::ConnectionProfile> &connections() const { return connections_; }
    // In memory only: the saved-sessions file is left as it is (a verification gallery's
    // sample sessions).
    void setConnections(std::vector<kit::ConnectionProfile> profiles);
    const std::optional<kit::Uuid> &selection() const { return selection_; }
    void setSelection(std::optional<kit::Uuid> selection);
    const kit::ConnectionProfile &draft() const { return draft_; }
    void setDraft(kit::ConnectionProfile draft);
    // Changes the draft in place, announced as one assignment.
    void updateDraft(const std::function<void(kit::ConnectionProfile &)> &change);
    const std::string &savedName() const { return savedName_; }
    void setSavedName(std::string name);
    const std::string &category() const { return category_; }
    void setCategory(std::string category);
    // Each request asks the configuration window to focus its first field.
    int configurationFocusRequest() const { return configurationFocusRequest_; }
    void requestConfigurationFocus();
    const std::optional<std::string> &storageError() const { return storageError_; }
    // Clearing it lets saves write over the file that could not be read: only a verification
    // run, in its private store, does that.
    void setStorageError(std::optional<std::string> error);
    const std::optional<std::string> &connectionError() const { return connectionError_; }
    void setConnectionError(std::optional<std::string> error);
    const std::optional<std::string> &hostKeyImportNotice() const { return hostKeyImportNotice_; }
    void setHostKeyImportNotice(std::optional<std::string> notice);
    bool hostKeyImportApproved() const { return hostKeyImportApproved_; }
    void setHostKeyImportApproved(bool approved);
    bool hostKeyImportLegacyDSAApproved() const { return hostKeyImportLegacyDSAApproved_; }
    void setHostKeyImportLegacyDSAApproved(bool approved);
    const std::optional<std::string> &hostKeyImportError() const { return hostKeyImportError_; }
    void setHostKeyImportError(std::optional<std::string> error);
    // Default terminal font size in points; outside verification runs also stored in the user
    // defaults. Not clamped here.
    double fontSize() const { return fontSize_; }
    void setFontSize(double size);
    bool optionAsMeta() const { return optionAsMeta_; }
    void setOptionAsMeta(bool on);
    // True while the configuration window edits a running session.
    bool isReconfiguring() const { return isReconfiguring_; }
    void setReconfiguring(bool reconfiguring);
    // The size a reconfiguration asks of the running terminal; absent leaves it as it is.
    const std::optional<kit::TerminalDimensions> &pendingLiveDimensions() const { return liveDimensions_; }
    void setPendingLiveDimensions(std::optional<kit::TerminalDimensions> dimensions);
    // The reconfigured session's grid moved with its window, so the size editor's value may
    // have: announced as a change of the live size.
    void announceLiveGridChange();
    const std::vector<std::string> &serialDevices() const { return serialDevices_; }

    // Fixed at start-up.
    const std::filesystem::path &connectionsFile() const { return locations_.connectionsFile; }
    const std::filesystem::path &storageDirectory() const { return locations_.storageDirectory; }
    std::filesystem::path dataFolder() const { return locations_.dataFolder(); }
    bool isTest() const { return locations_.isTest; }

    // The saved Default Settings entry, or a fresh SSH profile, with a new id and no name; a new
    // value on every call.
    kit::ConnectionProfile defaultSettings() const;

    // Saved sessions (configuration_sessions.cpp).
    // The first saved profile with the selected id.
    std::optional<kit::ConnectionProfile> selected() const;
    // Every saved profile but Default Settings, by display name in natural order (case ignored,
    // digit runs by value), equal names in file order.
    std::vector<kit::ConnectionProfile> namedConnections() const;
    // Load: the selected session (or Default Settings) becomes the draft; clears connectionError.
    void loadSelected();
    // Follows a change of selection: shows the selected session's name in savedName.
    void selectSavedName(const std::optional<kit::Uuid> &selection);
    // Save: the draft under the trimmed savedName; problems go to connectionError.
    void saveDraft();
    // Validates, then replaces the profile with the same id in place or appends it, writes the
    // file and selects it. Throws ProfileError or the store's error; on failure nothing changes.
    void save(const kit::ConnectionProfile &profile);
    // Delete: removes the selected session unless it is Default Settings, then empties savedName.
    void deleteSelected(UndoRegistry *undo);
    // Removes every profile with that id; registers "Delete Connection" on `undo` when given.
    // A write failure goes to connectionError; nothing at all while storageError is set.
    void remove(const kit::ConnectionProfile &profile, UndoRegistry *undo);
    // Replaces all saved sessions (session import). Throws as save() does; writes nothing when a
    // profile is invalid.
    void persistConnections(const std::vector<kit::ConnectionProfile> &profiles);

    // Lists the serial devices again; serialDevices() is assigned only when the list differs.
    std::vector<std::string> refreshSerialDevices();
    // Makes a listed device the serial draft's line; nothing for other kinds or paths.
    void chooseSerialDevice(const std::string &path);

    // The sentence of an error caught from an operation on the state or the model.
    static std::string errorDescription(const std::exception &error);

signals:
    void objectWillChange();
    void connectionsChanged();
    void selectionChanged();
    void draftChanged();
    void savedNameChanged();
    void categoryChanged();
    void configurationFocusRequestChanged();
    void storageErrorChanged();
    void connectionErrorChanged();
    void hostKeyImportNoticeChanged();
    void hostKeyImportApprovedChanged();
    void hostKeyImportLegacyDSAApprovedChanged();
    void hostKeyImportErrorChanged();
    void fontSizeChanged();
    void optionAsMetaChanged();
    void isReconfiguringChanged();
    void liveDimensionsChanged();
    void serialDevicesChanged();

private:
    void loadSavedSessions();
    // Validation with the Default Settings entry allowed an empty host.
    static kit::ConnectionProfile validatedForSaving(const kit::ConnectionProfile &profile);
    // Writes the list, then publishes it.
    void writeConnections(std::vector<kit::ConnectionProfile> profiles);

    std::vector<kit::ConnectionProfile> connections_;
    std::optional<kit::Uuid> selection_;
    kit::ConnectionProfile draft_;
    std::string savedName_;
    std::string category_ = "Session";
    int configurationFocusRequest_ = 0;
    std::optional<std::string> storageError_;
    std::optional<std::string> connectionError_;
    std::optional<std::string> hostKeyImportNotice_;
    bool hostKeyImportApproved_ = false;
    bool hostKeyImportLegacyDSAApproved_ = false;
    std::optional<std::string> hostKeyImportError_;
    double fontSize_;
    bool optionAsMeta_;
    bool isReconfiguring_ = false;
    std::optional<kit::TerminalDimensions> liveDimensions_;
    StorageLocations locations_;
    kit::ProfileStore store_;
    std::vector<std::string> serialDevices_;
    std::function<std::vector<std::string>()> discoverSerialDevices_;
};

} // namespace app
