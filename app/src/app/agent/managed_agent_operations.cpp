/*
 * ManagedAgent's identity operations (managed_agent.h): removing one or every identity, locking
 * and unlocking, and saving the selected identity's public key through the key generator. The
 * requests and the export run on worker threads with copies of what they need; a result that
 * arrives after the agent was torn down writes nothing but the end of busy.
 */
#include "app/agent/managed_agent.h"

#include "app/agent/agent_requests.h"
#include "app/keys/key_tool.h"
#include "app/tasks/worker_call.h"

#include "kit/agent/agent_protocol.h"
#include "kit/base/profile_error.h"

#include <algorithm>

namespace app {

namespace {

std::string suggestedName(kit::PublicKeyFormat format)
{
    return format == kit::PublicKeyFormat::authorizedKeys ? "authorized_key.pub" : "ssh2_public_key.pub";
}

} // namespace

std::optional<kit::AgentIdentity> ManagedAgent::selectedIdentity() const
{
    if (!selection_)
        return std::nullopt;
    const auto found = std::ranges::find_if(
        identities_, [&](const kit::AgentIdentity &identity) { return identity.id() == *selection_; });
    if (found == identities_.end())
        return std::nullopt;
    return *found;
}

Task<> ManagedAgent::remove(bool all)
{
    denyPendingConfirmation();
    if (busy_ || locked_)
        co_return;
    common::SecretBytes request;
    if (all) {
        request = kit::AgentProtocol::removeAll();
    } else {
        const std::optional<kit::AgentIdentity> selected = selectedIdentity();
        if (!selected)
            co_return;
        request = kit::AgentProtocol::remove(*selected);
    }
    QPointer<ManagedAgent> self(this);
    setBusy(true);
    std::filesystem::path socket;
    try {
        socket = socketForConnection();
    } catch (const kit::ProfileError &error) {
        setMessage(error.message());
        setBusy(false);
        co_return;
    }
    const std::optional<kit::Uuid> generation = processGeneration_;
    std::optional<std::string> failure;
    std::vector<kit::AgentIdentity> listed;
    try {
        Task<> removal = requireAgentSuccess(socket, std::move(request));
        co_await removal;
        Task<std::vector<kit::AgentIdentity>> relist = listIdentities(socket);
        listed = co_await relist;
    } catch (const std::exception &error) {
        failure = error.what(); // a ProfileError's is its sentence
    }
    if (!self)
        co_return;
    if (sameRun(generation)) { // a teardown meanwhile keeps its own message
        if (failure) {
            setMessage(*failure);
        } else {
            setIdentities(std::move(listed));
            setSelection(std::nullopt);
            setMessage(keysRemovedMessage);
        }
    }
    setBusy(false);
}

// The lock or unlock request body, after the checks that come before it.
common::SecretBytes ManagedAgent::lockRequest(bool unlock) const
{
    if (!unlock && lockPassword_ != lockConfirmation_)
        throw kit::ProfileError(lockMismatchMessage);
    return kit::AgentProtocol::lock(common::asText(lockPassword_.view()), unlock);
}

Task<> ManagedAgent::changeLock()
{
    denyPendingConfirmation();
    if (busy_)
        co_return;
    QPointer<ManagedAgent> self(this);
    setBusy(true);
    const bool unlock = locked_;
    std::filesystem::path socket;
    common::SecretBytes request;
    try {
        socket = socketForConnection();
        request = lockRequest(unlock);
    } catch (const kit::ProfileError &error) {
        setMessage(error.message());
        setBusy(false);
        clearSecrets();
        co_return;
    }
    const std::optional<kit::Uuid> generation = processGeneration_;
    std::optional<std::string> failure;
    try {
        Task<> change = requireAgentSuccess(socket, std::move(request));
        co_await change;
    } catch (const std::exception &error) {
        failure = error.what();
    }
    if (!self)
        co_return;
    if (sameRun(generation)) {
        if (failure) {
            setMessage(*failure);
        } else {
            setLocked(!unlock);
            setIdentities({});
            setSelection(std::nullopt);
            if (unlock) {
                Task<> relisting = showUnlockedIdentities(socket, *generation);
                co_await relisting;
                if (!self)
                    co_return;
            } else {
                setMessage(agentLockedMessage);
                startIdentityMonitor(); // locked: the poll stops and stays off
            }
        }
    }
    setBusy(false);
    clearSecrets();
}

Task<> ManagedAgent::showUnlockedIdentities(std::filesystem::path socket, kit::Uuid generation)
{
    QPointer<ManagedAgent> self(this);
    Task<std::vector<kit::AgentIdentity>> relist = listIdentities(std::move(socket));
    std::optional<std::string> failure;
    std::vector<kit::AgentIdentity> listed;
    try {
        listed = co_await relist;
    } catch (const std::exception &error) {
        failure = error.what();
    }
    if (!self || !sameRun(generation))
        co_return;
    if (failure) {
        setMessage(*failure); // the poll stays off until a refresh
        co_return;
    }
    setIdentities(std::move(listed));
    setMessage(agentUnlockedMessage);
    startIdentityMonitor();
}

bool ManagedAgent::canExportSelection() const { return !busy_ && !locked_ && running_ && selectedIdentity(); }

void ManagedAgent::saveSelectedPublicKey(kit::PublicKeyFormat format)
{
    if (!canExportSelection() || !showFilePanel)
        return;
    const AgentFilePanel panel{.save = true,
                               .several = false,
                               .title = "Save agent public key as " + std::string(kit::rawValue(format)),
                               .proposedName = suggestedName(format)};
    showFilePanel(panel, [self = QPointer<ManagedAgent>(this), identity = *selectedIdentity(),
                          format](std::vector<std::filesystem::path> paths) {
        if (self && !paths.empty())
            self->exportPublicKey(identity, format, paths.front()); // runs on by itself
    });
}

Task<> ManagedAgent::exportSelectedPublicKey(kit::PublicKeyFormat format, std::filesystem::path destination)
{
    if (!canExportSelection())
        co_return;
    Task<> save = exportPublicKey(*selectedIdentity(), format, std::move(destination));
    co_await save;
}

Task<> ManagedAgent::exportPublicKey(kit::AgentIdentity identity, kit::PublicKeyFormat format,
                                     std::filesystem::path destination)
{
    if (busy_)
        co_return;
    QPointer<ManagedAgent> self(this);
    setBusy(true);
    const std::optional<kit::Uuid> generation = processGeneration_;
    // Only the public line leaves for the generator.
    Task<> save = onWorkerThread([executable = quorlet(), line = identity.authorizedKey(), format,
                                  destination = std::move(destination)] {
        KeyTool::exportPublicKey(executable, line, format, destination);
    });
    std::optional<std::string> failure;
    try {
        co_await save;
    } catch (const std::exception &error) {
        failure = error.what();
    }
    if (!self)
        co_return;
    if (processGeneration_ == generation)
        setMessage(failure ? *failure
                           : "Selected public key saved as " + std::string(kit::rawValue(format)) +
                                 ". No private key data was exported.");
    setBusy(false);
}

} // namespace app
