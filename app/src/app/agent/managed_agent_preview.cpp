/*
 * ManagedAgent's snapshot previews (managed_agent.h): the gate (the one a verification run
 * installs, and no guardian), then the fixed fields of one display state,
 * the running state's identity read from an identities answer made in memory.
 */
#include "app/agent/managed_agent.h"

#include "kit/agent/agent_protocol.h"
#include "kit/base/profile_error.h"

#include <tidewell/agent_folder.h>

#include <string>

namespace app {

namespace {

constexpr char previewComment[] = "Disposable UI preview";
constexpr std::uint8_t identitiesAnswer = 12;
constexpr std::uint8_t previewKeyFill = 0x2A;

std::filesystem::path temporaryFile(const char *name)
{
    return std::filesystem::path(tidewell::kTemporaryRoot) / name;
}

void append(std::vector<std::uint8_t> &bytes, const common::SecretBytes &part)
{
    bytes.insert(bytes.end(), part.data(), part.data() + part.size());
}

common::SecretBytes sshString(std::string_view text)
{
    return kit::AgentProtocol::string(common::asBytes(text));
}

// One Ed25519 key of 32 bytes 0x2A with the preview's comment, as the agent would list it.
std::vector<kit::AgentIdentity> previewIdentities()
{
    std::vector<std::uint8_t> blob;
    append(blob, sshString("ssh-ed25519"));
    const std::vector<std::uint8_t> key(32, previewKeyFill);
    append(blob, kit::AgentProtocol::string(key));

    std::vector<std::uint8_t> answer{identitiesAnswer, 0, 0, 0, 1};
    append(answer, kit::AgentProtocol::string(blob));
    append(answer, sshString(previewComment));
    return kit::AgentProtocol::identities(answer);
}

} // namespace

void ManagedAgent::preparePreview(std::string_view state, bool allowUntilStop, bool expandedResults)
{
    if (!previewAllowed || !previewAllowed() || process_)
        throw kit::ProfileError(previewRefusedMessage);

    const bool running = state != "stopped";
    setRunning(running);
    setLocked(state == "locked");
    setBusy(false);
    setAllowKeysWithoutExpiry(allowUntilStop);
    setAllowsKeysUntilStop(allowUntilStop && running);
    setSource(temporaryFile("disposable-preview.qkf")); // also empties the additional sources
    setLifetimeChoice(kit::AgentKeyLifetime::custom);
    setLifetimeText("3600");
    // Counts one identity revision.
    setIdentities(state == "running" ? previewIdentities() : std::vector<kit::AgentIdentity>{});
    setSelection(std::nullopt);
    clearSecrets();
    setMessage(previewMessage);
    if (expandedResults) {
        setAdditionalSources({temporaryFile("second-preview.qkf")});
        std::vector<AgentKeyLoadResult> results;
        for (const std::filesystem::path &source : sources())
            results.push_back({kit::Uuid::random(), source, true, loadedDetail});
        setLoadResults(std::move(results));
    } else {
        setLoadResults({});
    }
    setShowLoadResults(expandedResults);
}

} // namespace app
