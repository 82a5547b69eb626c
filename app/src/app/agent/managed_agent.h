/*
 * ManagedAgent: the application's private SSH agent, one object on the main thread that the
 * model keeps for the life of the process. It starts the guardian (GuardianProcess) in a fresh
 * private folder with a lifeline pipe as its standard input, waits for the agent's socket,
 * notices the guardian's end, stops it and tears everything down (managed_agent.cpp); it reads
 * and watches the agent's identities over AgentSocket on worker threads (managed_agent_identities.cpp),
 * loads key files through AgentKeyLoader (managed_agent_loading.cpp), and removes, locks and
 * exports identities (managed_agent_operations.cpp).
 * Its state is published like AppModel's: objectWillChange() before a change, the property's
 * own signal after. Secrets live in wiped buffers and are emptied after every operation.
 */
#pragma once

#include "app/agent/guardian_process.h"
#include "kit/keys/key_choices.h"
#include "app/process/child_process.h"
#include "app/tasks/task.h"

#include "bytes/secret_bytes.h"
#include "kit/agent/agent_identity.h"
#include "kit/agent/agent_key_lifetime.h"
#include "kit/base/uuid.h"

#include <QObject>
#include <QPointer>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace app {

class AgentConfirmation;

// One row per key file of the last key load.
struct AgentKeyLoadResult {
    kit::Uuid id;
    std::filesystem::path source;
    bool loaded = false;
    std::string detail;

    friend bool operator==(const AgentKeyLoadResult &, const AgentKeyLoadResult &) = default;
};

// A file panel the agent asks for: an open panel for one or several files, or a save panel.
struct AgentFilePanel {
    bool save = false;
    bool several = false;
    std::string title;
    std::string proposedName; // a save panel's starting name
};
// The chosen paths, in the panel's order; called only when the user confirms with a file.
using AgentFilePanelAnswer = std::function<void(std::vector<std::filesystem::path> paths)>;

class ManagedAgent : public QObject {
    Q_OBJECT

public:
    static constexpr const char *initialMessage = "Start a private Kestrune agent, then add a key.";
    static constexpr const char *runningMessage =
        "Agent running. Select Kestrune agent in SSH \u2192 Auth for sessions that should use it.";
    static constexpr const char *couldNotStartMessage = "The private Kestrune agent could not start.";
    static constexpr const char *notStoppedMessage =
        "The Kestrune agent has not stopped yet. Try Stop Agent again.";
    static constexpr const char *stoppedMessage =
        "Agent stopped. Its in-memory keys and private socket were removed.";
    static constexpr const char *notRunningMessage =
        "The Kestrune agent is not running. Start it under Tools \u2192 SSH Agent, or choose "
        "Environment agent in SSH \u2192 Auth.";
    static constexpr const char *lockedMessage = "Agent locked. Unlock it or Stop Agent to discard its keys.";
    static constexpr std::size_t mostSources = 32;
    static constexpr std::size_t mostIdentities = 256;
    static constexpr const char *keyPanelTitle = "Choose 1\u201332 keys for Kestrune agent";
    static constexpr const char *certificatePanelTitle = "Choose the matching OpenSSH user certificate";
    static constexpr const char *distinctSourcesMessage = "Choose 1\u201332 distinct private key files.";
    static constexpr const char *certificateModeMessage =
        "Certificate loading uses one private key and one matching certificate. Choose one key "
        "and an absolute certificate path, or turn off Also load certificate for ordinary key sets.";
    static constexpr const char *tooManyKeysMessage =
        "Use at most 32 selected files and 256 agent identities. Remove keys or Refresh after "
        "expiry.";
    static constexpr const char *timedKeysMessage =
        "This agent requires timed keys. Stop Agent, enable Allow keys without expiry, then Start "
        "Agent to use Until Agent Stops. Stopping discards loaded keys.";
    static constexpr const char *noDirectoryMessage = "The Kestrune agent directory is unavailable.";
    static constexpr const char *loadedDetail = "Loaded";
    static constexpr const char *loadingStoppedMessage = "Key loading stopped.";
    static constexpr const char *keysRemovedMessage =
        "Keys removed from this agent. Key files are unchanged.";
    static constexpr const char *lockMismatchMessage = "Confirm the same agent lock password.";
    static constexpr const char *agentLockedMessage =
        "Agent locked. Signing is unavailable until you unlock it.";
    static constexpr const char *agentUnlockedMessage = "Agent unlocked.";
    // "The Kestrune agent stopped unexpectedly (<status>). Its keys are unavailable. ..."
    static std::string unexpectedStopMessage(int status);
    // "<count> key(s) available. Expired keys disappear on Refresh."
    static std::string availableMessage(std::size_t count);

    // The guardian and ssh-add's folder; tidewell-agent and quorlet are found there.
    explicit ManagedAgent(std::function<std::filesystem::path()> helperDirectory, QObject *parent = nullptr);
    // Ends the monitor and the lifeline; a guardian still running is asked to end and removes
    // its folder itself, otherwise the folder goes here. Nothing is published or answered.
    ~ManagedAgent() override;

    // Published state. Every assignment emits objectWillChange() first and the change after.
    bool running() const { return running_; }
    void setRunning(bool running);
    bool locked() const { return locked_; }
    void setLocked(bool locked);
    bool busy() const { return busy_; }
    void setBusy(bool busy);
    const std::vector<kit::AgentIdentity> &identities() const { return identities_; }
    // Also counts one more identityRevision.
    void setIdentities(std::vector<kit::AgentIdentity> identities);
    // The id of the selected identity.
    const std::optional<std::string> &selection() const { return selection_; }
    void setSelection(std::optional<std::string> selection);
    // The first selected key file; setting it also empties additionalSources.
    const std::optional<std::filesystem::path> &source() const { return source_; }
    void setSource(std::optional<std::filesystem::path> source);
    const std::vector<std::filesystem::path> &additionalSources() const { return additionalSources_; }
    void setAdditionalSources(std::vector<std::filesystem::path> sources);
    const std::vector<AgentKeyLoadResult> &loadResults() const { return loadResults_; }
    void setLoadResults(std::vector<AgentKeyLoadResult> results);
    bool loadingKeys() const { return loadingKeys_; }
    void setLoadingKeys(bool loading);
    bool showLoadResults() const { return showLoadResults_; }
    void setShowLoadResults(bool show);
    // Secrets, as UTF-8 in wiped buffers.
    const common::SecretBytes &keyPassphrase() const { return keyPassphrase_; }
    void setKeyPassphrase(std::string_view passphrase);
    const common::SecretBytes &lockPassword() const { return lockPassword_; }
    void setLockPassword(std::string_view password);
    const common::SecretBytes &lockConfirmation() const { return lockConfirmation_; }
    void setLockConfirmation(std::string_view confirmation);
    const std::string &lifetimeText() const { return lifetimeText_; }
    void setLifetimeText(std::string text);
    kit::AgentKeyLifetime lifetimeChoice() const { return lifetimeChoice_; }
    void setLifetimeChoice(kit::AgentKeyLifetime choice);
    // The next guardian starts with unlimited key lifetimes allowed.
    bool allowKeysWithoutExpiry() const { return allowKeysWithoutExpiry_; }
    void setAllowKeysWithoutExpiry(bool allow);
    bool confirmEachUse() const { return confirmEachUse_; }
    void setConfirmEachUse(bool confirm);
    bool loadCertificate() const { return loadCertificate_; }
    void setLoadCertificate(bool load);
    const std::string &certificatePath() const { return certificatePath_; }
    void setCertificatePath(std::string path);
    // The running guardian was started with unlimited lifetimes allowed.
    bool allowsKeysUntilStop() const { return allowsKeysUntilStop_; }
    void setAllowsKeysUntilStop(bool allows);
    const std::string &message() const { return message_; }
    void setMessage(std::string message);

    // "Stop Loading" during a key load.
    bool cancelLoading = false;
    // The window confirmation sheets attach to; set once by the model.
    std::function<QWidget *()> confirmationWindow;
    // Shows the key, certificate and save panels on the agent's window; set once by the model.
    std::function<void(const AgentFilePanel &, AgentFilePanelAnswer)> showFilePanel;
    // The monitor's pause before each poll; tests shorten it.
    std::chrono::milliseconds identityPollInterval{2000};

    // Derived values.
    std::vector<std::filesystem::path> sources() const;
    std::string sourceLabel() const;
    // The preset's seconds given lifetimeText; 0 for untilStop or a refused text.
    std::int64_t lifetime() const;
    // Sets the custom choice with the decimal text of `seconds`.
    void setLifetime(std::int64_t seconds);
    std::filesystem::path quorlet() const;
    // The listed identity whose id is the selection, if any.
    std::optional<kit::AgentIdentity> selectedIdentity() const;

    // The guardian's side, read-only.
    std::uint64_t identityRevision() const { return identityRevision_; }
    const std::optional<kit::Uuid> &processGeneration() const { return processGeneration_; }
    bool stopping() const { return stopping_; }
    const std::optional<std::filesystem::path> &directory() const { return directory_; }
    const std::optional<std::filesystem::path> &socket() const { return socket_; }
    // The guardian's pid while one is held, else -1.
    pid_t guardianPid() const { return process_ ? process_->pid() : -1; }
    // A guardian is held and has not ended.
    bool guardianRunning() const { return process_ && process_->running(); }
    AgentConfirmation *confirmation() const { return confirmation_.get(); }

    // The folder, the guardian and its socket; the outcome is in running() and message().
    Task<> start();
    // Asks the guardian to end and waits up to 2 s; tears down once it has ended.
    Task<> stop();
    // Immediate teardown, safe in any state and more than once; the message stays.
    void shutdown();
    // The agent socket while the guardian runs and the socket file exists; otherwise throws
    // kit::ProfileError with notRunningMessage.
    std::filesystem::path socketForConnection() const;
    void clearSecrets();

    // Identities (managed_agent_identities.cpp).
    // Reads the list and reports it in message().
    Task<> refresh();
    // The agent window is on screen and wants live identities; off also ends the monitor.
    bool observingIdentities() const { return observingIdentities_; }
    void setObservingIdentities(bool observing);
    // (Re)starts the 2 s monitor when the window observes an unlocked running agent.
    void startIdentityMonitor();
    // The monitor's task is set: exactly while background polling is on.
    bool identityMonitorActive() const { return identityMonitor_ != nullptr; }

    // Loading keys (managed_agent_loading.cpp).
    // The key files to load: 1 to 32, pairwise different once "." and ".." are resolved. Throws
    // kit::ProfileError and changes nothing otherwise; does nothing while busy.
    void selectSources(const std::vector<std::filesystem::path> &files);
    // The key panel; its choice goes to selectSources, a refusal to message().
    void chooseKey();
    // The certificate panel; its choice becomes certificatePath(). Allowed while busy.
    void chooseCertificate();
    // Loads every selected file, one at a time on worker threads, until done or "Stop Loading"
    // (cancelLoading); the rows in loadResults(), the summary in message().
    Task<> addKey();

    // Removing, locking and exporting (managed_agent_operations.cpp).
    // Every identity, or the selected one.
    Task<> remove(bool all);
    // Locks with lockPassword (repeated in lockConfirmation), or unlocks a locked agent.
    Task<> changeLock();
    // The save panel, then the selected identity's public key written where it says.
    void saveSelectedPublicKey(kit::PublicKeyFormat format);
    Task<> exportSelectedPublicKey(kit::PublicKeyFormat format, std::filesystem::path destination);

    // Snapshot previews (managed_agent_preview.cpp).
    static constexpr const char *previewRefusedMessage = "Agent preview requires an isolated UI-only run.";
    static constexpr const char *previewMessage =
        "Disposable UI preview. No agent process or key file is used.";
    // Whether this run may show a preview; unset refuses. A verification run installs its gate
    // (an agent snapshot suite with its data folder under the temporary root).
    std::function<bool()> previewAllowed;
    // A fixed display state of the agent window ("running", "locked", "stopped"; any other text
    // runs unlocked with no identity), set without a guardian, socket or key file. Only while
    // previewAllowed says so and no guardian is held; otherwise throws kit::ProfileError with
    // previewRefusedMessage and changes nothing.
    void preparePreview(std::string_view state, bool allowUntilStop, bool expandedResults);

signals:
    void objectWillChange();
    void runningChanged();
    void lockedChanged();
    void busyChanged();
    void identitiesChanged();
    void selectionChanged();
    void sourceChanged();
    void additionalSourcesChanged();
    void loadResultsChanged();
    void loadingKeysChanged();
    void showLoadResultsChanged();
    void keyPassphraseChanged();
    void lockPasswordChanged();
    void lockConfirmationChanged();
    void lifetimeTextChanged();
    void lifetimeChoiceChanged();
    void allowKeysWithoutExpiryChanged();
    void confirmEachUseChanged();
    void loadCertificateChanged();
    void certificatePathChanged();
    void allowsKeysUntilStopChanged();
    void messageChanged();

private:
    // The monitor is one task; cancelling it marks its token, which the task reads after each
    // await.
    struct MonitorToken {
        bool cancelled = false;
    };

    // start()'s synchronous part: folder, watcher, lifeline and launch; throws on failure.
    void launchGuardian(bool unlimited);
    bool socketPresent() const;
    void guardianEnded(const kit::Uuid &generation, int status);
    void cancelIdentityMonitor();
    Task<> pollIdentities(kit::Uuid generation, std::shared_ptr<MonitorToken> token);
    static Task<> runMonitor(QPointer<ManagedAgent> agent, kit::Uuid generation,
                             std::shared_ptr<MonitorToken> token);
    // The selection goes when no listed identity has its id.
    void applySelectionRule();
    // A signature question on screen is answered "no" and its sheet closed.
    void denyPendingConfirmation();
    // Still the run a task began in: the same guardian launch (both absent counts), running.
    bool sameRun(const std::optional<kit::Uuid> &generation) const;
    // addKey()'s checks before its loop; the lifetime phrase of the summary. Throws ProfileError.
    struct LoadPlan;
    LoadPlan planLoad() const;
    void finishLoad();
    std::string loadSummary(const LoadPlan &plan) const;
    Task<> exportPublicKey(kit::AgentIdentity identity, kit::PublicKeyFormat format,
                           std::filesystem::path destination);
    bool canExportSelection() const;
    common::SecretBytes lockRequest(bool unlock) const;
    Task<> showUnlockedIdentities(std::filesystem::path socket, kit::Uuid generation);

    std::function<std::filesystem::path()> helperDirectory_;

    bool running_ = false;
    bool locked_ = false;
    bool busy_ = false;
    std::vector<kit::AgentIdentity> identities_;
    std::optional<std::string> selection_;
    std::optional<std::filesystem::path> source_;
    std::vector<std::filesystem::path> additionalSources_;
    std::vector<AgentKeyLoadResult> loadResults_;
    bool loadingKeys_ = false;
    bool showLoadResults_ = false;
    common::SecretBytes keyPassphrase_;
    common::SecretBytes lockPassword_;
    common::SecretBytes lockConfirmation_;
    std::string lifetimeText_ = "3600";
    kit::AgentKeyLifetime lifetimeChoice_ = kit::AgentKeyLifetime::oneHour;
    bool allowKeysWithoutExpiry_ = false;
    bool confirmEachUse_ = false;
    bool loadCertificate_ = false;
    std::string certificatePath_;
    std::unique_ptr<AgentConfirmation> confirmation_;
    bool allowsKeysUntilStop_ = false;
    std::string message_ = initialMessage;
    std::uint64_t identityRevision_ = 0;
    std::shared_ptr<MonitorToken> identityMonitor_;
    bool observingIdentities_ = false;
    std::unique_ptr<GuardianProcess> process_;
    std::optional<kit::Uuid> processGeneration_;
    bool stopping_ = false;
    std::optional<Pipe> lifetimePipe_;
    std::optional<std::filesystem::path> directory_;
    std::optional<std::filesystem::path> socket_;
};

} // namespace app
