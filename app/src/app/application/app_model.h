/*
 * AppModel: the one application model on the main thread, the type the menus, the application
 * delegate and the self-verification mode call. It composes the configuration state
 * (model/configuration_state.h), the window registry (window_registry.h: terminal windows, the
 * current one, levels, the close question), the session and transfer launchers
 * (session_launcher.h, transfer_launcher.h) and live reconfiguration (live_reconfiguration.h),
 * the session and trust imports (import/), and forwards their members. Terminal windows see it
 * only as their TerminalWindowHost, the configuration window and its pages as their
 * ConfigurationWindowHost. Start-up and what joins the units is app_model.cpp, choosers, the
 * About panel and the data folder app_model_choosers.cpp, printing app_model_printing.cpp.
 */
#pragma once

#include "app/agent/managed_agent.h"
#include "app/application/live_reconfiguration.h"
#include "app/application/session_launcher.h"
#include "app/application/transfer_launcher.h"
#include "app/application/window_registry.h"
#include "app/config/configuration_window_host.h"
#include "app/import/session_imports.h"
#include "app/import/trust_imports.h"
#include "app/model/configuration_state.h"
#include "app/session/terminal_session.h"
#include "app/window/terminal_window_host.h"

#include "kit/records/connection_profile.h"
#include "kit/base/uuid.h"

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

class AppModel;
struct FileChooser;
class FileTransferController;
class KeyManagerController;
class ManagedAgentController;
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
    // Runs each time the configuration window comes on screen: the program starts a requested
    // self-verification run there. By default nothing.
    std::function<void(AppModel &)> configurationWindowShown = {};
};

class AppModel : public TerminalWindowHost, public ConfigurationWindowHost {
    Q_OBJECT

public:
    static constexpr kit::Uuid defaultSettingsID = ConfigurationState::defaultSettingsID;
    static constexpr const char *defaultSettingsName = ConfigurationState::defaultSettingsName;

    // Start-up: the configuration state reads the preferences and the environment, fixes the
    // storage locations and loads the saved sessions. Empty services take their defaults.
    explicit AppModel(AppModelServices services = {}, QObject *parent = nullptr);
    ~AppModel() override;

    // What the configuration window and the settings pages edit; its changes are announced as
    // the model's objectWillChange() too.
    ConfigurationState &configuration() override { return configuration_; }
    const ConfigurationState &configuration() const { return configuration_; }

    // The configuration state's members, forwarded.
    const std::vector<kit::ConnectionProfile> &connections() const { return configuration_.connections(); }
    void setConnections(std::vector<kit::ConnectionProfile> profiles)
    {
        configuration_.setConnections(std::move(profiles));
    }
    const std::optional<kit::Uuid> &selection() const { return configuration_.selection(); }
    void setSelection(std::optional<kit::Uuid> selection)
    {
        configuration_.setSelection(std::move(selection));
    }
    const kit::ConnectionProfile &draft() const { return configuration_.draft(); }
    void setDraft(kit::ConnectionProfile draft) { configuration_.setDraft(std::move(draft)); }
    void updateDraft(const std::function<void(kit::ConnectionProfile &)> &change)
    {
        configuration_.updateDraft(change);
    }
    const std::string &savedName() const { return configuration_.savedName(); }
    void setSavedName(std::string name) { configuration_.setSavedName(std::move(name)); }
    const std::string &category() const { return configuration_.category(); }
    void setCategory(std::string category) { configuration_.setCategory(std::move(category)); }
    int configurationFocusRequest() const { return configuration_.configurationFocusRequest(); }
    void requestConfigurationFocus() { configuration_.requestConfigurationFocus(); }
    const std::optional<std::string> &storageError() const { return configuration_.storageError(); }
    void setStorageError(std::optional<std::string> error)
    {
        configuration_.setStorageError(std::move(error));
    }
    const std::optional<std::string> &connectionError() const { return configuration_.connectionError(); }
    void setConnectionError(std::optional<std::string> error)
    {
        configuration_.setConnectionError(std::move(error));
    }
    const std::optional<std::string> &hostKeyImportNotice() const
    {
        return configuration_.hostKeyImportNotice();
    }
    void setHostKeyImportNotice(std::optional<std::string> notice)
    {
        configuration_.setHostKeyImportNotice(std::move(notice));
    }
    bool hostKeyImportApproved() const { return configuration_.hostKeyImportApproved(); }
    void setHostKeyImportApproved(bool approved) { configuration_.setHostKeyImportApproved(approved); }
    bool hostKeyImportLegacyDSAApproved() const { return configuration_.hostKeyImportLegacyDSAApproved(); }
    void setHostKeyImportLegacyDSAApproved(bool approved)
    {
        configuration_.setHostKeyImportLegacyDSAApproved(approved);
    }
    const std::optional<std::string> &hostKeyImportError() const
    {
        return configuration_.hostKeyImportError();
    }
    void setHostKeyImportError(std::optional<std::string> error)
    {
        configuration_.setHostKeyImportError(std::move(error));
    }
    double fontSize() const override { return configuration_.fontSize(); }
    void setFontSize(double size) { configuration_.setFontSize(size); }
    bool optionAsMeta() const override { return configuration_.optionAsMeta(); }
    void setOptionAsMeta(bool on) { configuration_.setOptionAsMeta(on); }
    bool isReconfiguring() const { return configuration_.isReconfiguring(); }
    const std::optional<kit::TerminalDimensions> &pendingLiveDimensions() const
    {
        return configuration_.pendingLiveDimensions();
    }
    const std::vector<std::string> &serialDevices() const { return configuration_.serialDevices(); }
    const std::filesystem::path &connectionsFile() const { return configuration_.connectionsFile(); }
    const std::filesystem::path &storageDirectory() const { return configuration_.storageDirectory(); }
    std::filesystem::path dataFolder() const { return configuration_.dataFolder(); }
    bool isTest() const { return configuration_.isTest(); }
    kit::ConnectionProfile defaultSettings() const { return configuration_.defaultSettings(); }
    std::optional<kit::ConnectionProfile> selected() const { return configuration_.selected(); }
    std::vector<kit::ConnectionProfile> namedConnections() const { return configuration_.namedConnections(); }
    void loadSelected() { configuration_.loadSelected(); }
    void selectSavedName(const std::optional<kit::Uuid> &selection)
    {
        configuration_.selectSavedName(selection);
    }
    void saveDraft() { configuration_.saveDraft(); }
    void save(const kit::ConnectionProfile &profile) { configuration_.save(profile); }
    void deleteSelected(UndoRegistry *undo) { configuration_.deleteSelected(undo); }
    void remove(const kit::ConnectionProfile &profile, UndoRegistry *undo)
    {
        configuration_.remove(profile, undo);
    }
    void persistConnections(const std::vector<kit::ConnectionProfile> &profiles)
    {
        configuration_.persistConnections(profiles);
    }
    std::vector<std::string> refreshSerialDevices() { return configuration_.refreshSerialDevices(); }
    void chooseSerialDevice(const std::string &path) { configuration_.chooseSerialDevice(path); }
    static std::string errorDescription(const std::exception &error)
    {
        return ConfigurationState::errorDescription(error);
    }

    // The open terminal windows in the order they were added, and the current one.
    const std::vector<std::unique_ptr<TerminalWindowController>> &terminalWindows() const
    {
        return windows_.windows();
    }
    TerminalWindowController *terminalController() const { return windows_.current(); }
    // The session of the current terminal window, held weakly: its window's workspace owns it.
    TerminalSession *session() const { return windows_.session(); }
    void setSession(TerminalSession *session) { windows_.setSession(session); }

    // The size editor's value while reconfiguring: the pending size, else the reconfigured
    // session's grid; setting it sets the pending size.
    std::optional<kit::TerminalDimensions> liveDimensions() const override
    {
        return reconfiguration_.liveDimensions();
    }
    void setLiveDimensions(std::optional<kit::TerminalDimensions> dimensions) override
    {
        reconfiguration_.setLiveDimensions(std::move(dimensions));
    }

    // The configuration window, held weakly; the parent of the choosers' dialogs. Registering
    // it gives it the level the terminal windows call for.
    QWidget *configurationWindow() const override { return windows_.configurationWindow(); }
    void setConfigurationWindow(QWidget *window) { windows_.setConfigurationWindow(window); }
    // Registers the window and runs the configurationWindowShown service.
    void configurationWindowShown(QWidget *window) override;

    // Terminal windows (window_registry.h).
    // Keeps the controller in terminalWindows(); its window is not shown here.
    TerminalWindowController &addTerminalWindow(std::unique_ptr<TerminalWindowController> controller);
    std::size_t openWindowCount() const override { return windows_.count(); }
    bool isListed(const TerminalWindowController *controller) const override
    {
        return windows_.isListed(controller);
    }
    // A listed controller becomes the current window, its session the current session.
    void activate(TerminalWindowController &controller) override { windows_.activate(controller); }
    // The listed controller whose workspace it is becomes current.
    void activateWindow(const SessionWorkspace &workspace) override { windows_.activateWindow(workspace); }
    // True at once unless the session runs, warns on close and this is no verification run.
    // Otherwise asks "Disconnect the current session?" in a sheet on `window`, answers false,
    // and calls `confirmed` later if the user chooses to disconnect.
    bool confirmReplacement(TerminalSession *session, QWidget *window,
                            std::function<void()> confirmed) override
    {
        return windows_.confirmReplacement(session, window, std::move(confirmed));
    }
    // Called as the window closes: stops its session, discards its transfer's resume record,
    // forgets the controller (destroyed once
    // control returns to the event loop), refreshes the window levels and, for the current
    // window, makes the last one left current or shows the configuration window.
    void removeWindow(TerminalWindowController &controller) override;
    // Floating while any terminal window's session keeps its window on top, else normal.
    void refreshConfigurationWindowLevel() override { windows_.refreshConfigurationWindowLevel(); }
    // Shows the session in `window` in place of the one it held (which is stopped), or in a
    // new window when none is given; the window becomes current and comes to the front, and
    // the configuration window is hidden. `window` must be listed.
    void replace(std::unique_ptr<TerminalSession> session, TerminalWindowController *window);
    // A new window, or the current one (a new one when there is none).
    void replace(std::unique_ptr<TerminalSession> session, bool inNewWindow);
    // Stops the session of every terminal window; the windows stay open.
    void disconnectAll() { windows_.disconnectAll(); }
    // The sessions of all terminal windows, in window order, that are running.
    std::vector<TerminalSession *> runningSessions() const { return windows_.runningSessions(); }
    // Brings the configuration window forward and asks for its first field's focus; `reset`
    // first starts a fresh draft from Default Settings.
    void showConfiguration(bool reset) override;
    // The configuration window's Cancel: back to the current terminal window, or, with no
    // terminal session open, the application's termination request.
    void cancelConfiguration();

    // Connecting and local terminals (session_launcher.h). Failures before the child starts
    // go, as one sentence, to connectionError() with the configuration window shown, or for a
    // restart (`restarting` given) to that window's ended session.
    // The configuration window's Open: the draft under its saved name ("Default Settings" as
    // no name).
    void openDraft() { launcher_.openDraft(); }
    // Opens the profile in a new window, or in `restarting` in place of its ended session.
    // True when the helper was started; false after a reported failure, and false without a
    // report when `restarting` is no longer a listed window.
    bool connect(const kit::ConnectionProfile &profile, TerminalWindowController *restarting = nullptr)
    {
        return launcher_.connect(profile, restarting);
    }
    // A local login shell with the given options (absent: the draft's).
    void localTerminal(std::optional<kit::TerminalOptions> options = std::nullopt,
                       std::optional<kit::LoggingOptions> logging = std::nullopt,
                       TerminalWindowController *restarting = nullptr)
    {
        launcher_.localTerminal(std::move(options), std::move(logging), restarting);
    }
    // An SFTP console of an SSH profile, in a new window or in `restarting`; true when its
    // helper was started.
    bool openSFTPConsole(const kit::ConnectionProfile &profile,
                         TerminalWindowController *restarting = nullptr)
    {
        return launcher_.openSFTPConsole(profile, restarting);
    }
    void reportLaunchFailure(const std::exception &error, TerminalWindowController *restarting)
    {
        launcher_.reportLaunchFailure(error, restarting);
    }
    // File transfers (transfer_launcher.h): runs the request through the copy helper in a new
    // window, or in `restarting` in place of its ended transfer; failures go, as one sentence,
    // to connectionError() and for a restart to that window's terminal and event log.
    bool startTransfer(const kit::FileTransferRequest &request,
                       TerminalWindowController *restarting = nullptr)
    {
        return transfers_.startTransfer(request, restarting);
    }
    // The application's private SSH agent, made with the model and kept for its life.
    ManagedAgent &managedAgent() { return agent_; }
    const ManagedAgent &managedAgent() const { return agent_; }
    // The agent socket an SSH helper is pointed at, or none (the environment's agent). Throws
    // the private agent's sentence when the profile chooses that agent and it is not running.
    std::optional<std::filesystem::path> agentSocket(const kit::ConnectionProfile &profile,
                                                     bool allowForwarding) const;

    // Session workspaces: restart and duplication (session_launcher.h).
    // The current window's workspace can start its ended session again.
    bool canReconnect() const { return launcher_.canReconnect(); }
    // "Restart Session": replays the current window's record into that window.
    void reconnect() override { launcher_.reconnect(); }
    bool canDuplicateSession() const { return launcher_.canDuplicateSession(); }
    // "Duplicate Session": the current window's record in a new window; true when one opened.
    bool duplicateSession() { return launcher_.duplicateSession(); }

    // Choosers (app_model_choosers.cpp): a window-modal file dialog on the configuration window
    // that writes the chosen path into the draft later, when the user accepts; nothing without
    // a configuration window. The session's private key (false) or the SSH jump host's (true,
    // kept only when the draft has proxy settings).
    void chooseKey(bool jumpHost) override;
    void chooseUserCertificate() override;
    // The session log file; the logging mode and the other logging fields stay as they are.
    void chooseLogFile() override;

    // Session import and export (import/session_imports.h).
    SessionImports &sessionImports() override { return imports_; }
    const std::optional<SessionImportPreview> &importPreview() const { return imports_.importPreview(); }
    void setImportPreview(std::optional<SessionImportPreview> preview)
    {
        imports_.setImportPreview(std::move(preview));
    }
    void chooseImportSessions() { imports_.chooseImportSessions(); }
    Task<> previewImportSessions(std::filesystem::path file, kit::WindowsSessionEncoding nameEncoding,
                                 std::map<std::string, std::string> serialDevices = {},
                                 bool requestSerialMapping = true, bool requestPathRepair = true)
    {
        return imports_.previewImportSessions(std::move(file), nameEncoding, std::move(serialDevices),
                                              requestSerialMapping, requestPathRepair);
    }
    void importSessions(const kit::SessionArchive &archive, kit::SessionImportPolicy policy,
                        UndoRegistry *undo)
    {
        imports_.importSessions(archive, policy, undo);
    }
    void chooseExportSessions() { imports_.chooseExportSessions(); }

    // Trust import from Windows exports (import/trust_imports.h).
    TrustImports &trustImports() override { return trust_; }
    const std::optional<HostKeyImportPreview> &hostKeyImportPreview() const
    {
        return trust_.hostKeyImportPreview();
    }
    void setHostKeyImportPreview(std::optional<HostKeyImportPreview> preview)
    {
        trust_.setHostKeyImportPreview(std::move(preview));
    }
    const std::optional<HostCAImportPreview> &hostCAImportPreview() const
    {
        return trust_.hostCAImportPreview();
    }
    void setHostCAImportPreview(std::optional<HostCAImportPreview> preview)
    {
        trust_.setHostCAImportPreview(std::move(preview));
    }
    bool isReviewingWindowsTrust() const { return trust_.isReviewingWindowsTrust(); }
    void chooseImportHostKeys() { trust_.chooseImportHostKeys(); }
    void chooseImportHostCAs() { trust_.chooseImportHostCAs(); }
    void previewImportHostKeys(const std::filesystem::path &file, kit::WindowsSessionEncoding encoding)
    {
        trust_.previewImportHostKeys(file, encoding);
    }
    void previewImportHostCAs(const std::filesystem::path &file, kit::WindowsSessionEncoding encoding)
    {
        trust_.previewImportHostCAs(file, encoding);
    }
    void importHostKeys(const kit::Uuid &previewID, bool approved, UndoRegistry *undo)
    {
        trust_.importHostKeys(previewID, approved, undo);
    }
    void importHostCA(const kit::Uuid &previewID, const std::string &name, bool approved)
    {
        trust_.importHostCA(previewID, name, approved);
    }

    // Shows the data folder in the file manager, or an alert when it does not exist yet.
    void showAppDataInFinder();
    // The About panel made the key window, raised when it is already open.
    void showAbout() override;
    // The About panel while it is open; it deletes itself when closed.
    QWidget *aboutPanel() const { return aboutPanel_; }
    // The SSH Agent window, made on first use and kept: the agent's identities observed, its
    // monitor restarted, the window brought to the front.
    void showManagedAgent();
    ManagedAgentController *agentController() const { return agentController_.get(); }
    // The SSH Keys window, made on first use and kept, brought to the front.
    void showKeyManager();
    KeyManagerController *keyManagerController() const { return keyManagerController_.get(); }
    // The File Transfer window (app_model_file_transfer.cpp), made on first use over a
    // snapshot of the draft and kept, brought to the front.
    void showFileTransfer();
    // A File Transfer window of its own over this model, as the application's is made.
    std::unique_ptr<FileTransferController> makeFileTransferController();
    FileTransferController *transferController() const { return transferController_.get(); }

    // Printing (app_model_printing.cpp).
    // The current terminal window's whole text, scrollback included, behind a print dialog on
    // that window; the "Unable to print terminal" alert there when it cannot be printed. Nothing
    // without a current terminal window or while a sheet is on it.
    void printTerminal();
    // Shows a ready job on its window; unset, the print dialog. Tests replace it.
    std::function<void(std::unique_ptr<TerminalPrintOperation>, QWidget *window)> presentPrintJob;

    // Live reconfiguration (live_reconfiguration.h).
    // "Change Settings…": lends the current running session's options to the configuration
    // window as the draft, keeping the user's own draft to give back.
    void changeSettings() { reconfiguration_.changeSettings(); }
    // "Apply": the draft's terminal and logging options go to the reconfigured session and its
    // window; problems go to connectionError and keep the reconfiguration open.
    void applySettings() { reconfiguration_.applySettings(); }
    // Ends a live reconfiguration and restores the configuration window's state.
    void finishReconfiguration() { reconfiguration_.finish(); }
    // While reconfiguring, the size editor's value may have moved with the window: announced
    // as a change of liveDimensions().
    void terminalResized() override { reconfiguration_.terminalResized(); }
    // Whether the category tree offers the path now.
    bool categoryAvailable(const std::string &path) const;
    TerminalSession *reconfigurationSession() const { return reconfiguration_.session(); }

signals:
    // Before every change of the published state, the configuration state's included.
    void objectWillChange();
    void sessionChanged();

private:
    // The launchers' view of the model: the helper folder, the agent socket, replace().
    LaunchServices launchServices();
    // The File Transfer window's part of a transfer's start and end, once the window exists:
    // it follows a started transfer, shows a start failure (no session), and the result of
    // the transfer it follows.
    void trackTransfer(TerminalSession &session);
    void showTransferMessage(const TerminalSession *session, const std::string &message);
    using DraftPathWriter = std::function<void(kit::ConnectionProfile &draft, const std::string &path)>;
    // Opens the chooser on the configuration window; an accepted path goes into the draft.
    void chooseIntoDraft(const FileChooser &chooser, DraftPathWriter write);
    // The private agent's key, certificate and save panels, on the SSH Agent window.
    void showAgentFilePanel(const AgentFilePanel &panel, AgentFilePanelAnswer answer);

    ConfigurationState configuration_;
    AppModelServices services_;
    ManagedAgent agent_;
    // Declared before the registry they hold, so the windows go first: a window going away
    // may still call its host, which forwards to them.
    SessionLauncher launcher_;
    TransferLauncher transfers_;
    LiveReconfiguration reconfiguration_;
    WindowRegistry windows_;
    SessionImports imports_;
    TrustImports trust_;
    QPointer<QWidget> aboutPanel_;
    // The SSH Agent window, made on first use; declared after the agent it shows.
    std::unique_ptr<ManagedAgentController> agentController_;
    std::unique_ptr<KeyManagerController> keyManagerController_;
    std::unique_ptr<FileTransferController> transferController_;
};

} // namespace app
