/*
 * ManagedAgent's key loading (managed_agent.h): the selection of key files, the key and
 * certificate panels, and addKey: its checks in order, then one AgentKeyLoader call per file on a
 * worker thread with copies of everything it needs. After every await the load first checks
 * that the agent it began with is still the one running; a teardown meanwhile ends it quietly.
 */
#include "app/agent/managed_agent.h"

#include "app/agent/agent_key_loader.h"
#include "app/agent/agent_requests.h"
#include "app/tasks/worker_call.h"

#include "kit/base/profile_error.h"
#include "kit/text/unicode_text.h"
#include "text/peer_text.h"

#include <algorithm>
#include <set>

namespace app {

namespace {

constexpr std::size_t certificatePathLimit = 4096;

// The loader's failure sentence, or none once the file is in the agent.
Task<std::optional<std::string>> loadOnWorker(std::filesystem::path source, common::SecretBytes passphrase,
                                              std::optional<std::int64_t> lifetime,
                                              std::filesystem::path socket, std::filesystem::path directory,
                                              std::filesystem::path quorlet, bool confirm,
                                              std::optional<std::filesystem::path> certificate)
{
    return onWorkerThread([=, passphrase = std::move(passphrase)]() -> std::optional<std::string> {
        try {
            AgentKeyLoader::add(source, common::asText(passphrase.view()), lifetime, socket, directory,
                                quorlet, confirm, certificate);
            return std::nullopt;
        } catch (const std::exception &error) {
            return std::string(error.what()); // a ProfileError's is its sentence
        }
    });
}

bool usableCertificatePath(const std::string &path)
{
    return path.starts_with('/') && path.size() <= certificatePathLimit &&
           kit::text::isWellFormedUtf8(path) && !common::containsUnsafeDisplayScalar(path);
}

} // namespace

// What one load works on: copies taken when it began, and what its checks found.
struct ManagedAgent::LoadPlan {
    std::vector<std::filesystem::path> sources;
    common::SecretBytes passphrase;
    std::filesystem::path quorlet;
    bool confirm = false;
    std::optional<std::filesystem::path> certificate;
    std::optional<std::int64_t> lifetime;
    std::string lifetimePhrase;
    std::filesystem::path socket;
    std::optional<kit::Uuid> generation;
    std::filesystem::path directory;
};

bool ManagedAgent::sameRun(const std::optional<kit::Uuid> &generation) const
{
    return processGeneration_ == generation && running_;
}

void ManagedAgent::selectSources(const std::vector<std::filesystem::path> &files)
{
    if (busy_)
        return;
    if (files.empty() || files.size() > mostSources)
        throw kit::ProfileError(distinctSourcesMessage);
    std::set<std::filesystem::path> seen;
    for (const std::filesystem::path &file : files)
        if (!seen.insert(file.lexically_normal()).second)
            throw kit::ProfileError(distinctSourcesMessage);
    setSource(files.front());
    setAdditionalSources(std::vector<std::filesystem::path>(files.begin() + 1, files.end()));
    setKeyPassphrase({});
    setLoadResults({});
    setShowLoadResults(false);
}

void ManagedAgent::chooseKey()
{
    if (!showFilePanel)
        return;
    const AgentFilePanel panel{.save = false, .several = true, .title = keyPanelTitle, .proposedName = ""};
    showFilePanel(panel, [self = QPointer<ManagedAgent>(this)](std::vector<std::filesystem::path> paths) {
        if (!self)
            return;
        try {
            self->selectSources(paths);
        } catch (const kit::ProfileError &error) {
            self->setMessage(error.message());
        }
    });
}

void ManagedAgent::chooseCertificate()
{
    if (!showFilePanel)
        return;
    const AgentFilePanel panel{
        .save = false, .several = false, .title = certificatePanelTitle, .proposedName = ""};
    showFilePanel(panel, [self = QPointer<ManagedAgent>(this)](std::vector<std::filesystem::path> paths) {
        if (self && !paths.empty())
            self->setCertificatePath(paths.front().string());
    });
}

ManagedAgent::LoadPlan ManagedAgent::planLoad() const
{
    LoadPlan plan;
    plan.sources = sources();
    plan.passphrase = keyPassphrase_;
    plan.quorlet = quorlet();
    plan.confirm = confirmEachUse_;
    if (loadCertificate_) {
        if (plan.sources.size() != 1 || !usableCertificatePath(certificatePath_))
            throw kit::ProfileError(certificateModeMessage);
        plan.certificate = std::filesystem::path(certificatePath_);
    }
    plan.lifetime = kit::seconds(lifetimeChoice_, lifetimeText_);
    // The certificate is one more identity: ssh-add adds it beside the plain key.
    const std::size_t identitiesAfter = plan.sources.size() + identities_.size() + (plan.certificate ? 1 : 0);
    if (plan.sources.size() > mostSources || identitiesAfter > mostIdentities)
        throw kit::ProfileError(tooManyKeysMessage);
    if (plan.lifetime)
        plan.lifetimePhrase = "for at most " + std::to_string(*plan.lifetime) + " seconds";
    else if (allowsKeysUntilStop_)
        plan.lifetimePhrase = "until this agent stops or the key is removed";
    else
        throw kit::ProfileError(timedKeysMessage);
    plan.socket = socketForConnection();
    plan.generation = processGeneration_;
    if (!directory_)
        throw kit::ProfileError(noDirectoryMessage);
    plan.directory = *directory_;
    return plan;
}

void ManagedAgent::finishLoad()
{
    setBusy(false);
    setLoadingKeys(false);
    clearSecrets();
}

std::string ManagedAgent::loadSummary(const LoadPlan &plan) const
{
    const auto loaded = static_cast<std::size_t>(
        std::ranges::count_if(loadResults_, [](const AgentKeyLoadResult &row) { return row.loaded; }));
    const std::size_t selected = plan.sources.size();
    std::string summary;
    if (selected == 1) {
        if (loaded == 1)
            summary = "Key loaded " + plan.lifetimePhrase + ". The source file is unchanged.";
        else
            summary = loadResults_.empty() ? loadingStoppedMessage : loadResults_.front().detail;
    } else {
        summary = "Loaded " + std::to_string(loaded) + " of " + std::to_string(selected) + " selected keys " +
                  plan.lifetimePhrase + ". ";
        if (cancelLoading)
            summary += "Stopped before remaining files. ";
        summary += "See per-file results. Key files are unchanged.";
    }
    if (plan.confirm && loaded > 0)
        summary += " Confirmation is required for each signature; loaded comments use Kestrune "
                   "confirmation key.";
    if (plan.certificate && loaded > 0)
        summary += " Plain key and certificate forms loaded. OpenSSH may remove the certificate "
                   "earlier at expiry; the server enforces certificate validity.";
    return summary;
}

Task<> ManagedAgent::addKey()
{
    if (busy_ || locked_ || sources().empty())
        co_return;
    QPointer<ManagedAgent> self(this);
    setBusy(true);
    std::optional<LoadPlan> plan;
    try {
        plan.emplace(planLoad());
    } catch (const std::exception &error) {
        setMessage(error.what());
        finishLoad();
        co_return;
    }

    setLoadResults({});
    setLoadingKeys(true);
    cancelLoading = false;
    for (const std::filesystem::path &source : plan->sources) {
        if (cancelLoading || !sameRun(plan->generation))
            break;
        Task<std::optional<std::string>> load =
            loadOnWorker(source, plan->passphrase, plan->lifetime, plan->socket, plan->directory,
                         plan->quorlet, plan->confirm, plan->certificate);
        const std::optional<std::string> failure = co_await load;
        if (!self)
            co_return;
        if (!sameRun(plan->generation))
            break;
        std::vector<AgentKeyLoadResult> rows = loadResults_;
        rows.push_back({kit::Uuid::random(), source, !failure, failure.value_or(loadedDetail)});
        setLoadResults(std::move(rows));
    }
    if (!sameRun(plan->generation)) {
        finishLoad(); // the teardown's message stays
        co_return;
    }

    Task<std::vector<kit::AgentIdentity>> relist = listIdentities(plan->socket);
    std::optional<std::vector<kit::AgentIdentity>> listed;
    std::optional<std::string> failure;
    try {
        listed = co_await relist;
    } catch (const std::exception &error) {
        failure = error.what();
    }
    if (!self)
        co_return;
    if (sameRun(plan->generation)) {
        if (listed) {
            setIdentities(std::move(*listed));
            applySelectionRule();
            setMessage(loadSummary(*plan));
        } else {
            setMessage(*failure);
        }
    }
    finishLoad();
}

} // namespace app
