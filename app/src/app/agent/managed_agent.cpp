/*
 * ManagedAgent's state and lifecycle (managed_agent.h): the published setters, start with its
 * socket wait, the guardian's end, stop with its wait, the teardown, the release and the socket
 * handed to connections. The waits are 20 ms timers; every resumption checks that the agent
 * still exists, and a guardian's report checks the generation it was launched with.
 */
#include "app/agent/managed_agent.h"

#include "app/agent/agent_confirmation.h"
#include "app/agent/private_agent_folder.h"
#include "app/model/helper_programs.h"
#include "app/tasks/task_sleeps.h"
#include "app/ui/published.h"

#include "kit/agent/agent_guardian_arguments.h"
#include "kit/base/profile_error.h"

#include <tidewell/agent_folder.h>

#include <chrono>
#include <system_error>

namespace app {

namespace {

using namespace std::chrono_literals;

constexpr int startPolls = 150;
constexpr int stopPolls = 100;
constexpr auto pollStep = 20ms;

} // namespace

std::string ManagedAgent::unexpectedStopMessage(int status)
{
    return "The Kestrune agent stopped unexpectedly (" + std::to_string(status) +
           "). Its keys are unavailable. Start Agent to create an empty agent.";
}

std::string ManagedAgent::availableMessage(std::size_t count)
{
    return std::to_string(count) + " key(s) available. Expired keys disappear on Refresh.";
}

ManagedAgent::ManagedAgent(std::function<std::filesystem::path()> helperDirectory, QObject *parent)
    : QObject(parent), helperDirectory_(std::move(helperDirectory))
{
}

ManagedAgent::~ManagedAgent()
{
    cancelIdentityMonitor();
    if (lifetimePipe_)
        lifetimePipe_->writeEnd.discard();
    if (guardianRunning())
        process_->terminate();
    else if (directory_)
        removeAgentFolder(*directory_);
}

void ManagedAgent::setRunning(bool running)
{
    publish(*this, running_, running, &ManagedAgent::runningChanged);
}
void ManagedAgent::setLocked(bool locked) { publish(*this, locked_, locked, &ManagedAgent::lockedChanged); }
void ManagedAgent::setBusy(bool busy) { publish(*this, busy_, busy, &ManagedAgent::busyChanged); }

void ManagedAgent::setIdentities(std::vector<kit::AgentIdentity> identities)
{
    emit objectWillChange();
    identities_ = std::move(identities);
    ++identityRevision_; // wraps, as an unsigned count does
    emit identitiesChanged();
}

void ManagedAgent::setSelection(std::optional<std::string> selection)
{
    publish(*this, selection_, std::move(selection), &ManagedAgent::selectionChanged);
}

void ManagedAgent::setSource(std::optional<std::filesystem::path> source)
{
    publish(*this, source_, std::move(source), &ManagedAgent::sourceChanged);
    setAdditionalSources({});
}

void ManagedAgent::setAdditionalSources(std::vector<std::filesystem::path> sources)
{
    publish(*this, additionalSources_, std::move(sources), &ManagedAgent::additionalSourcesChanged);
}

void ManagedAgent::setLoadResults(std::vector<AgentKeyLoadResult> results)
{
    publish(*this, loadResults_, std::move(results), &ManagedAgent::loadResultsChanged);
}

void ManagedAgent::setLoadingKeys(bool loading)
{
    publish(*this, loadingKeys_, loading, &ManagedAgent::loadingKeysChanged);
}

void ManagedAgent::setShowLoadResults(bool show)
{
    publish(*this, showLoadResults_, show, &ManagedAgent::showLoadResultsChanged);
}

void ManagedAgent::setKeyPassphrase(std::string_view passphrase)
{
    publishSecret(*this, keyPassphrase_, passphrase, &ManagedAgent::keyPassphraseChanged);
}

void ManagedAgent::setLockPassword(std::string_view password)
{
    publishSecret(*this, lockPassword_, password, &ManagedAgent::lockPasswordChanged);
}

void ManagedAgent::setLockConfirmation(std::string_view confirmation)
{
    publishSecret(*this, lockConfirmation_, confirmation, &ManagedAgent::lockConfirmationChanged);
}

void ManagedAgent::setLifetimeText(std::string text)
{
    publish(*this, lifetimeText_, std::move(text), &ManagedAgent::lifetimeTextChanged);
}

void ManagedAgent::setLifetimeChoice(kit::AgentKeyLifetime choice)
{
    publish(*this, lifetimeChoice_, choice, &ManagedAgent::lifetimeChoiceChanged);
}

void ManagedAgent::setAllowKeysWithoutExpiry(bool allow)
{
    publish(*this, allowKeysWithoutExpiry_, allow, &ManagedAgent::allowKeysWithoutExpiryChanged);
}

void ManagedAgent::setConfirmEachUse(bool confirm)
{
    publish(*this, confirmEachUse_, confirm, &ManagedAgent::confirmEachUseChanged);
}

void ManagedAgent::setLoadCertificate(bool load)
{
    publish(*this, loadCertificate_, load, &ManagedAgent::loadCertificateChanged);
}

void ManagedAgent::setCertificatePath(std::string path)
{
    publish(*this, certificatePath_, std::move(path), &ManagedAgent::certificatePathChanged);
}

void ManagedAgent::setAllowsKeysUntilStop(bool allows)
{
    publish(*this, allowsKeysUntilStop_, allows, &ManagedAgent::allowsKeysUntilStopChanged);
}

void ManagedAgent::setMessage(std::string message)
{
    publish(*this, message_, std::move(message), &ManagedAgent::messageChanged);
}

std::vector<std::filesystem::path> ManagedAgent::sources() const
{
    if (!source_)
        return {};
    std::vector<std::filesystem::path> all{*source_};
    all.insert(all.end(), additionalSources_.begin(), additionalSources_.end());
    return all;
}

std::string ManagedAgent::sourceLabel() const
{
    const std::size_t count = sources().size();
    if (count >= 2)
        return std::to_string(count) + " keys selected";
    return source_ ? source_->filename().string() : "No key selected";
}

std::int64_t ManagedAgent::lifetime() const
{
    try {
        return kit::seconds(lifetimeChoice_, lifetimeText_).value_or(0);
    } catch (const kit::ProfileError &) {
        return 0;
    }
}

void ManagedAgent::setLifetime(std::int64_t seconds)
{
    setLifetimeChoice(kit::AgentKeyLifetime::custom);
    setLifetimeText(std::to_string(seconds));
}

std::filesystem::path ManagedAgent::quorlet() const { return helperDirectory_() / quorletName; }

void ManagedAgent::clearSecrets()
{
    setKeyPassphrase({});
    setLockPassword({});
    setLockConfirmation({});
}

bool ManagedAgent::socketPresent() const
{
    std::error_code ignored;
    return socket_ && std::filesystem::exists(*socket_, ignored);
}

std::filesystem::path ManagedAgent::socketForConnection() const
{
    if (!guardianRunning() || !socketPresent())
        throw kit::ProfileError(notRunningMessage);
    return *socket_;
}

void ManagedAgent::launchGuardian(bool unlimited)
{
    const std::filesystem::path folder = freshAgentFolderPath();
    createAgentFolder(folder);
    directory_ = folder;
    socket_ = folder / tidewell::kAgentSocketName;

    const kit::Uuid generation = kit::Uuid::random();
    processGeneration_ = generation;
    stopping_ = false;

    ChildCommand command;
    command.executable = (helperDirectory_() / guardianName).string();
    command.arguments = kit::agentGuardianArguments(folder, unlimited);
    command.environment = sanitizerOptions();
    command.environment.emplace_back("PATH=/usr/bin:/bin");

    QPointer<ManagedAgent> self(this);
    confirmation_ = std::make_unique<AgentConfirmation>(
        folder, [self] { return self && self->running_ && !self->locked_ && !self->busy_; },
        [self]() -> QWidget * {
            return self && self->confirmationWindow ? self->confirmationWindow() : nullptr;
        });

    lifetimePipe_ = makePipe();
    command.streams.input = lifetimePipe_->readEnd.get();
    process_ = GuardianProcess::start(command, [self, generation](int status) {
        if (self)
            self->guardianEnded(generation, status);
    });
    // The guardian holds the read end now; ours would only keep the pipe open longer.
    lifetimePipe_->readEnd.discard();
}

Task<> ManagedAgent::start()
{
    if (busy_ || running_)
        co_return;
    QPointer<ManagedAgent> self(this);
    setBusy(true);
    const bool unlimited = allowKeysWithoutExpiry_;
    std::optional<std::string> failure;
    try {
        launchGuardian(unlimited);
    } catch (const std::exception &error) {
        failure = error.what(); // a ProfileError's is its sentence, else the platform's text
    }
    if (!failure) {
        const kit::Uuid generation = *processGeneration_;
        for (int poll = 0; poll < startPolls; ++poll) {
            if (!guardianRunning() || socketPresent())
                continue;
            Task<> pause = sleepFor(pollStep);
            co_await pause;
            if (!self)
                co_return;
        }
        // The guardian launched here, still running, with its socket: a teardown meanwhile
        // cleared the generation.
        if (processGeneration_ == generation && guardianRunning() && socketPresent()) {
            setRunning(true);
            setAllowsKeysUntilStop(unlimited);
            setLocked(false);
            setIdentities({});
            setSelection(std::nullopt);
            setMessage(runningMessage);
            startIdentityMonitor();
        } else {
            failure = couldNotStartMessage;
        }
    }
    if (failure) {
        shutdown();
        setMessage(*failure);
    }
    setBusy(false);
    clearSecrets();
}

void ManagedAgent::guardianEnded(const kit::Uuid &generation, int status)
{
    if (processGeneration_ != generation)
        return;
    if (stopping_) {
        // A stop that gave up waiting leaves the teardown to the next Stop; a guardian that then
        // ends (or is killed) without cleaning up leaves its folder with a dead socket, gone now.
        if (directory_)
            removeAgentFolder(*directory_);
        return;
    }
    shutdown();
    setMessage(unexpectedStopMessage(status));
}

void ManagedAgent::denyPendingConfirmation()
{
    if (confirmation_)
        confirmation_->complete(false, true);
}

Task<> ManagedAgent::stop()
{
    denyPendingConfirmation();
    if (busy_)
        co_return;
    QPointer<ManagedAgent> self(this);
    setBusy(true);
    stopping_ = true;
    cancelIdentityMonitor();
    if (lifetimePipe_)
        lifetimePipe_->writeEnd.discard();
    if (guardianRunning())
        process_->terminate();
    for (int poll = 0; poll < stopPolls; ++poll) {
        if (!guardianRunning())
            continue;
        Task<> pause = sleepFor(pollStep);
        co_await pause;
        if (!self)
            co_return;
    }
    if (guardianRunning()) {
        setMessage(notStoppedMessage);
    } else {
        shutdown();
        setMessage(stoppedMessage);
    }
    setBusy(false);
}

void ManagedAgent::shutdown()
{
    if (confirmation_) {
        confirmation_->stopPolling();
        confirmation_->complete(false, true);
        confirmation_.reset();
    }
    cancelIdentityMonitor();
    stopping_ = true;
    processGeneration_.reset();
    // Closed once: the descriptor is -1 from here on, so no later close can hit a reused number.
    if (lifetimePipe_) {
        lifetimePipe_->writeEnd.discard();
        lifetimePipe_.reset();
    }
    if (guardianRunning())
        process_->terminate();
    // A guardian still running removes the folder itself once it has stopped its agent.
    if (!guardianRunning() && directory_)
        removeAgentFolder(*directory_);
    process_.reset();
    directory_.reset();
    socket_.reset();
    setRunning(false);
    setAllowsKeysUntilStop(false);
    setLocked(false);
    setIdentities({});
    setSelection(std::nullopt);
    clearSecrets();
}

} // namespace app
