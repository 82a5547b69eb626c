/*
 * AppModel: the one application model on the main thread. It holds the saved sessions (read and
 * written through kit's ProfileStore), the configuration draft with its saved name and category,
 * the two preferences (user_preferences.h), the storage locations (storage_locations.h) and the
 * configuration window the choosers attach to. Views and menus read it and follow its signals;
 * terminal windows see it only as their TerminalWindowHost.
 * Start-up and state are app_model.cpp, saved sessions app_model_sessions.cpp, choosers, serial
 * devices, the About panel and the data folder app_model_choosers.cpp, printing
 * app_model_printing.cpp, terminal windows app_model_windows.cpp, connecting
 * app_model_connect.cpp, restart and duplication app_model_workspaces.cpp, live
 * reconfiguration of a running session app_model_reconfiguration.cpp.
 */
#pragma once

#include "app/model/storage_locations.h"
#include "app/session/terminal_session.h"
#include "app/window/terminal_window_host.h"

#include "kit/connection_profile.h"
#include "kit/profile_store.h"
#include "kit/session_archive.h"
#include "kit/uuid.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct FileChooser;
class SessionWorkspace;
class TerminalPrintOperation;
class TerminalWindowController;
class UndoRegistry;

// What the model calls out to; each has a working default, tests replace them.
struct AppModelServices {
    // The serial device paths offered for a serial session.
    std::function<std::vector<std::string>()> discoverSerialDevices;
    // Shows the data folder in the file manager.
    std::function<void(const std::filesystem::path &folder)> revealInFileManager;
    // The folder of the connection helper; by default the one beside the running executable.
    std::function<std::filesystem::path()> helperDirectory = {};
    // Shows a terminal window that received a session and makes it key and front.
    std::function<void(TerminalWindowController &)> presentTerminalWindow = {};
    // The application's ordinary termination request (with its quit confirmation).
    std::function<void()> terminateApplication = {};
};

class AppModel : public TerminalWindowHost {
    Q_OBJECT

public:
    // The id of the Default Settings entry, 00000000-0000-0000-0000-000000000001.
    static constexpr kit::Uuid defaultSettingsID = kit::SessionArchive::defaultSettingsID;
    static constexpr char defaultSettingsName[] = "Default Settings";

    // Start-up: reads the two preferences and the environment, fixes the storage locations and
    // loads the saved sessions; an unreadable file is reported in storageError() and kept as it
    // is. Empty services take their defaults.
    explicit AppModel(AppModelServices services = {}, QObject *parent = nullptr);
    ~AppModel() override;

    // Published state. Every assignment, equal or not, emits objectWillChange() before the value
    // changes and the property's own signal after.
    const std::vector<kit::ConnectionProfile> &connections() const { return connections_; }
    const std::optional<kit::Uuid> &selection() const { return selection_; }
    void setSelection(std::optional<kit::Uuid> selection);
    // The open terminal windows in the order they were added, and the current one.
    const std::vector<std::unique_ptr<TerminalWindowController>> &terminalWindows() const
    {
        return terminalWindows_;
    }
    TerminalWindowController *terminalController() const;
    // The session of the current terminal window, held weakly: its window's workspace owns it.
    TerminalSession *session() const { return session_; }
    void setSession(TerminalSession *session);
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
    double fontSize() const override { return fontSize_; }
    void setFontSize(double size);
    bool optionAsMeta() const override { return optionAsMeta_; }
    void setOptionAsMeta(bool on);
    // True while the configuration window edits a running session.
    bool isReconfiguring() const { return isReconfiguring_; }
    // The size a reconfiguration asks of the running terminal; absent leaves it as it is.
    const std::optional<kit::TerminalDimensions> &pendingLiveDimensions() const
    {
        return liveDimensions_;
    }
    // The size editor's value while reconfiguring: the pending size, else the reconfigured
    // session's grid; setting it sets the pending size.
    std::optional<kit::TerminalDimensions> liveDimensions() const;
    void setLiveDimensions(std::optional<kit::TerminalDimensions> dimensions);
    const std::vector<std::string> &serialDevices() const { return serialDevices_; }

    // The configuration window, held weakly; the parent of the choosers' dialogs. Registering
    // it gives it the level the terminal windows call for.
    QWidget *configurationWindow() const { return configurationWindow_; }
    void setConfigurationWindow(QWidget *window);

    // Fixed at start-up.
    const std::filesystem::path &connectionsFile() const { return locations_.connectionsFile; }
    const std::filesystem::path &storageDirectory() const { return locations_.storageDirectory; }
    std::filesystem::path dataFolder() const { return locations_.dataFolder(); }
    bool isTest() const { return locations_.isTest; }

    // Terminal windows (app_model_windows.cpp).
    // Keeps the controller in terminalWindows(); its window is not shown here.
    TerminalWindowController &addTerminalWindow(std::unique_ptr<TerminalWindowController> controller);
    std::size_t openWindowCount() const override { return terminalWindows_.size(); }
    bool isListed(const TerminalWindowController *controller) const override;
    // A listed controller becomes the current window, its session the current session.
    void activate(TerminalWindowController &controller) override;
    // The listed controller whose workspace it is becomes current.
    void activateWindow(const SessionWorkspace &workspace) override;
    // True at once unless the session runs, warns on close and this is no verification run.
    // Otherwise asks "Disconnect the current session?" in a sheet on `window`, answers false,
    // and calls `confirmed` later if the user chooses to disconnect.
    bool confirmReplacement(TerminalSession *session, QWidget *window,
                            std::function<void()> confirmed) override;
    // Called as the window closes: stops its session, forgets the controller (destroyed once
    // control returns to the event loop), refreshes the window levels and, for the current
    // window, makes the last one left current or shows the configuration window.
    void removeWindow(TerminalWindowController &controller) override;
    // Floating while any terminal window's session keeps its window on top, else normal.
    void refreshConfigurationWindowLevel() override;
    // Shows the session in `window` in place of the one it held (which is stopped), or in a
    // new window when none is given; the window becomes current and comes to the front, and
    // the configuration window is hidden. `window` must be listed.
    void replace(std::unique_ptr<TerminalSession> session, TerminalWindowController *window);
    // A new window, or the current one (a new one when there is none).
    void replace(std::unique_ptr<TerminalSession> session, bool inNewWindow);
    // Stops the session of every terminal window; the windows stay open.
    void disconnectAll();
    // The sessions of all terminal windows, in window order, that are running.
    std::vector<TerminalSession *> runningSessions() const;
    // Brings the configuration window forward and asks for its first field's focus; `reset`
    // first starts a fresh draft from Default Settings.
    void showConfiguration(bool reset) override;
    // The configuration window's Cancel: back to the current terminal window, or, with no
    // terminal session open, the application's termination request.
    void cancelConfiguration();

    // Connecting and local terminals (app_model_connect.cpp). Failures before the child starts
    // go, as one sentence, to connectionError() with the configuration window shown, or for a
    // restart (`restarting` given) to that window's ended session.
    // The configuration window's Open: the draft under its saved name ("Default Settings" as
    // no name).
    void openDraft();
    // Opens the profile in a new window, or in `restarting` in place of its ended session.
    // True when the helper was started; false after a reported failure, and false without a
    // report when `restarting` is no longer a listed window.
    bool connect(const kit::ConnectionProfile &profile,
                 TerminalWindowController *restarting = nullptr);
    // A local login shell with the given options (absent: the draft's).
    void localTerminal(std::optional<kit::TerminalOptions> options = std::nullopt,
                       std::optional<kit::LoggingOptions> logging = std::nullopt,
                       TerminalWindowController *restarting = nullptr);
    void reportLaunchFailure(const std::exception &error, TerminalWindowController *restarting);
    // The agent socket an SSH helper is pointed at, or none (the environment's agent). Throws
    // the private agent's sentence when the profile chooses that agent and it is not running.
    std::optional<std::filesystem::path> agentSocket(const kit::ConnectionProfile &profile,
                                                     bool allowForwarding) const;

    // Session workspaces: restart and duplication (app_model_workspaces.cpp).
    // The current window's workspace can start its ended session again.
    bool canReconnect() const;
    // "Restart Session": replays the current window's record into that window.
    void reconnect() override;
    bool canDuplicateSession() const;
    // "Duplicate Session": the current window's record in a new window; true when one opened.
    bool duplicateSession();

    // The saved Default Settings entry, or a fresh SSH profile, with a new id and no name; a new
    // value on every call.
    kit::ConnectionProfile defaultSettings() const;

    // Saved sessions.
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

    // Choosers: a window-modal file dialog on the configuration window that writes the chosen
    // path into the draft later, when the user accepts; nothing without a configuration window.
    // The session's private key (false) or the SSH jump host's (true, kept only when the draft
    // has proxy settings).
    void chooseKey(bool jumpHost);
    void chooseUserCertificate();
    // The session log file; the logging mode and the other logging fields stay as they are.
    void chooseLogFile();

    // Lists the serial devices again; serialDevices() is assigned only when the list differs.
    std::vector<std::string> refreshSerialDevices();
    // Makes a listed device the serial draft's line; nothing for other kinds or paths.
    void chooseSerialDevice(const std::string &path);

    // Shows the data folder in the file manager, or an alert when it does not exist yet.
    void showAppDataInFinder();
    // The About panel, raised when it is already open.
    void showAbout();

    // The sentence of an error caught from a model operation.
    static std::string errorDescription(const std::exception &error);

    // Printing (app_model_printing.cpp).
    // The current terminal window's whole text, scrollback included, behind a print dialog on
    // that window; the "Unable to print terminal" alert there when it cannot be printed. Nothing
    // without a current terminal window or while a sheet is on it.
    void printTerminal();
    // Shows a ready job on its window; unset, the print dialog. Tests replace it.
    std::function<void(std::unique_ptr<TerminalPrintOperation>, QWidget *window)> presentPrintJob;

    // Live reconfiguration (app_model_reconfiguration.cpp).
    // "Change Settings…": lends the current running session's options to the configuration
    // window as the draft, keeping the user's own draft to give back.
    void changeSettings();
    // "Apply": the draft's terminal and logging options go to the reconfigured session and its
    // window; problems go to connectionError and keep the reconfiguration open.
    void applySettings();
    // Ends a live reconfiguration and restores the configuration window's state.
    void finishReconfiguration();
    // While reconfiguring, the size editor's value may have moved with the window: announced
    // as a change of liveDimensions().
    void terminalResized() override;
    // Whether the category tree offers the path now.
    bool categoryAvailable(const std::string &path) const;
    TerminalSession *reconfigurationSession() const { return reconfigurationSession_; }

signals:
    void objectWillChange();
    void connectionsChanged();
    void selectionChanged();
    void sessionChanged();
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
    void isReconfiguringChanged();
    void liveDimensionsChanged();
    void serialDevicesChanged();

private:
    template <typename T>
    void publish(T &member, T value, void (AppModel::*changed)());
    void loadSavedSessions();
    using DraftPathWriter =
        std::function<void(kit::ConnectionProfile &draft, const std::string &path)>;
    // Opens the chooser on the configuration window; an accepted path goes into the draft.
    void chooseIntoDraft(const FileChooser &chooser, DraftPathWriter write);
    // Validation with the Default Settings entry allowed an empty host.
    static kit::ConnectionProfile validatedForSaving(const kit::ConnectionProfile &profile);
    // Writes the list, then publishes it.
    void writeConnections(std::vector<kit::ConnectionProfile> profiles);
    void hideConfigurationWindow();
    // The current window's workspace, when there is a current window.
    SessionWorkspace *currentWorkspace() const;

    std::vector<kit::ConnectionProfile> connections_;
    std::vector<std::unique_ptr<TerminalWindowController>> terminalWindows_;
    QPointer<TerminalWindowController> terminalController_;
    QMetaObject::Connection currentWorkspaceObservation_;
    std::optional<kit::Uuid> selection_;
    QPointer<TerminalSession> session_;
    kit::ConnectionProfile draft_;
    std::string savedName_;
    std::string category_ = "Session";
    int configurationFocusRequest_ = 0;
    QPointer<QWidget> configurationWindow_;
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
    AppModelServices services_;
    QPointer<QWidget> aboutPanel_;

    // Live reconfiguration.
    struct ConfigurationBackup {
        kit::ConnectionProfile draft;
        std::string savedName;
        std::optional<kit::Uuid> selection;
        std::string category;
    };
    void setReconfiguring(bool reconfiguring);
    TerminalWindowController *windowShowing(const TerminalSession &session) const;
    // Whether the options move the grid's border, padding or scroll bar in that window.
    bool canvasChanges(const TerminalWindowController &controller,
                       const kit::TerminalOptions &options) const;
    // The window content for the pending size under the options; absent without one. Throws
    // the window's sentence when it cannot be had.
    std::optional<QSize> requestedContentSize(TerminalWindowController &controller,
                                              const kit::TerminalOptions &options) const;
    void applyLiveSize(TerminalWindowController &controller, QSize content);
    QPointer<TerminalSession> reconfigurationSession_;
    std::optional<ConfigurationBackup> configurationBackup_;
};

template <typename T>
void AppModel::publish(T &member, T value, void (AppModel::*changed)())
{
    emit objectWillChange();
    member = std::move(value);
    emit(this->*changed)();
}

} // namespace app
