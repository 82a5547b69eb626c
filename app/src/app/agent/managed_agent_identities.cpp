/*
 * ManagedAgent's identities (managed_agent.h): the list request on a worker thread, the explicit
 * refresh that reports in the message, and the quiet 2 s monitor whose polls throw away any
 * answer that other work made stale meanwhile.
 */
#include "app/agent/managed_agent.h"

#include "app/agent/agent_requests.h"
#include "app/tasks/task_sleeps.h"

#include "kit/base/profile_error.h"

#include <algorithm>

namespace app {

void ManagedAgent::applySelectionRule()
{
    if (selection_ && std::ranges::none_of(identities_, [&](const kit::AgentIdentity &identity) {
            return identity.id() == *selection_;
        }))
        setSelection(std::nullopt);
}

Task<> ManagedAgent::refresh()
{
    if (busy_)
        co_return;
    QPointer<ManagedAgent> self(this);
    setBusy(true);
    std::optional<std::string> failure;
    std::optional<std::filesystem::path> socket;
    try {
        socket = socketForConnection();
    } catch (const kit::ProfileError &error) {
        failure = error.what();
    }
    if (socket) {
        Task<std::vector<kit::AgentIdentity>> request = listIdentities(*socket);
        try {
            std::vector<kit::AgentIdentity> listed = co_await request;
            if (!self)
                co_return;
            setIdentities(std::move(listed));
            applySelectionRule();
            setMessage(locked_ ? lockedMessage : availableMessage(identities_.size()));
        } catch (const std::exception &error) {
            failure = error.what(); // a ProfileError's is its sentence
        }
        if (!self)
            co_return;
    }
    if (failure) {
        // A guardian that still runs is left alone, and so are the identities.
        if (!guardianRunning())
            shutdown();
        setMessage(*failure);
    }
    setBusy(false);
}

void ManagedAgent::setObservingIdentities(bool observing)
{
    observingIdentities_ = observing;
    if (observing)
        startIdentityMonitor();
    else
        cancelIdentityMonitor();
}

void ManagedAgent::cancelIdentityMonitor()
{
    if (identityMonitor_)
        identityMonitor_->cancelled = true;
    identityMonitor_.reset();
}

void ManagedAgent::startIdentityMonitor()
{
    cancelIdentityMonitor();
    if (!observingIdentities_ || !running_ || locked_ || !processGeneration_)
        return;
    identityMonitor_ = std::make_shared<MonitorToken>();
    runMonitor(QPointer<ManagedAgent>(this), *processGeneration_, identityMonitor_);
}

Task<> ManagedAgent::runMonitor(QPointer<ManagedAgent> agent, kit::Uuid generation,
                                std::shared_ptr<MonitorToken> token)
{
    while (!token->cancelled && agent) {
        Task<> pause = sleepFor(agent->identityPollInterval);
        co_await pause;
        if (token->cancelled || !agent || !agent->observingIdentities_ || !agent->running_ ||
            agent->processGeneration_ != generation)
            co_return;
        Task<> poll = agent->pollIdentities(generation, token);
        co_await poll;
    }
}

Task<> ManagedAgent::pollIdentities(kit::Uuid generation, std::shared_ptr<MonitorToken> token)
{
    const auto stale = [this, &generation] {
        return busy_ || locked_ || !observingIdentities_ || processGeneration_ != generation;
    };
    if (stale())
        co_return;
    QPointer<ManagedAgent> self(this);
    const std::uint64_t revision = identityRevision_;
    std::optional<std::filesystem::path> socket;
    try {
        socket = socketForConnection();
    } catch (const kit::ProfileError &) {
        co_return;
    }
    Task<std::vector<kit::AgentIdentity>> request = listIdentities(*socket);
    std::vector<kit::AgentIdentity> listed;
    try {
        listed = co_await request;
    } catch (const std::exception &) {
        co_return;
    }
    if (!self || token->cancelled || stale() || identityRevision_ != revision)
        co_return;
    if (listed != identities_)
        setIdentities(std::move(listed));
    applySelectionRule();
}

} // namespace app
