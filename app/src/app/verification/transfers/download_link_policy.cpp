/*
 * The "download-link-policy" suite: a remote tree laid out in the fixture folder, which the
 * loopback server serves at the same paths, holding links in three places a download must
 * refuse (inside a tree after a regular file, as a tree's root, among a batch's sources) and
 * one tree of regular files that it publishes privately; then the sources, the links and their
 * targets unchanged, and no stage, trust or agent left behind. No window is captured.
 */
#include "app/application/app_model.h"
#include "app/verification/core/fixture_constants.h"
#include "app/verification/core/require.h"
#include "app/verification/core/scenario_end.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/transfers/loopback_profile.h"
#include "app/verification/transfers/transfer_cleanup.h"
#include "app/verification/transfers/transfer_files.h"
#include "app/verification/transfers/transfer_fixture.h"
#include "app/verification/transfers/transfer_runs.h"
#include "app/window/terminal_window_controller.h"

#include "kit/transfer/file_transfer_request.h"

#include <array>
#include <filesystem>

namespace app::verification {

namespace {

using namespace std::chrono_literals;

const FixtureRule linkPolicyFixture{
    kHostKeysFixturePrefix,
    {FixtureKey::privateKeyPath},
    {FixturePathCheck::dataFolder, FixturePathCheck::key},
    false,
    "Missing private link-policy fixture",
    "Link checks require private fixtures",
};

constexpr std::string_view linkTargetBytes = "DISPOSABLE_LINK_TARGET";
const std::string regularPayload("\x00\x01\x7f\xff", 4);

struct LinkCase {
    std::string_view name; // also the local destination's name in the data folder
    std::string_view source;
    bool recursive;
    std::optional<std::string_view> furtherSource;
};

constexpr std::string_view publishedCase = "valid-tree";
constexpr std::array<LinkCase, 4> cases{{
    {"nested-link", "linked-tree", true, std::nullopt},
    {"root-link", "root-folder-link", true, std::nullopt},
    {"file-set-link", "regular-first", false, "root-file-link"},
    {publishedCase, "valid-tree", true, std::nullopt},
}};

// The remote tree, in order: a regular file sorts before the link in "linked-tree", so a helper
// that copies in name order meets the link after it has copied a file.
void layOutRemoteTree(const TransferFixture &fixture)
{
    writeWholeFile(fixture.path("outside-target"), linkTargetBytes);
    writeWholeFile(fixture.path("regular-first"), regularPayload);
    makeFolder(fixture.path("valid-tree"));
    writeWholeFile(fixture.path("valid-tree") / ".hidden", regularPayload);
    makeFolder(fixture.path("linked-tree"));
    writeWholeFile(fixture.path("linked-tree") / "aaa-regular", regularPayload);
    std::filesystem::create_symlink(fixture.path("outside-target"), fixture.path("linked-tree") / "zzz-link");
    std::filesystem::create_symlink(fixture.path("valid-tree"), fixture.path("root-folder-link"));
    std::filesystem::create_symlink(fixture.path("outside-target"), fixture.path("root-file-link"));
}

kit::FileTransferRequest caseRequest(const TransferFixture &fixture, const kit::ConnectionProfile &profile,
                                     const LinkCase &linkCase)
{
    kit::FileTransferRequest request{profile, kit::TransferDirection::download,
                                     fixture.dataFolder / linkCase.name,
                                     fixture.path(linkCase.source).native()};
    request.recursive = linkCase.recursive;
    if (linkCase.furtherSource)
        request.additionalRemotePaths = {fixture.path(*linkCase.furtherSource).native()};
    return request;
}

void checkRefused(const LinkCase &linkCase, const std::filesystem::path &destination, const std::string &text)
{
    // An existence test that follows links, as the check was meant: nothing may stand there.
    require(containsText(text, "Transfer failed") && !std::filesystem::exists(destination) &&
                containsText(text, "accept only regular"),
            "Native bounded download followed a link or published an incomplete result: " +
                std::string(linkCase.name) + " " + text);
}

void checkPublished(const std::filesystem::path &destination, const std::string &text)
{
    constexpr char refused[] = "No-follow policy refused valid regular tree/private publication";
    require(containsText(text, "Transfer completed."), refused);
    require(readWholeFile(destination / ".hidden") == regularPayload, refused);
    require(probeFile(destination).mode == 0700 && probeFile(destination / ".hidden").mode == 0600, refused);
}

Task<> runCase(AppModel &model, const TransferFixture &fixture, const kit::ConnectionProfile &profile,
               const LinkCase &linkCase)
{
    TerminalWindowController &window =
        launchTransfer(model, caseRequest(fixture, profile, linkCase), "Link-policy check failed to start");
    TransferWait wait;
    wait.rounds = {800, 20ms};
    wait.timeout = "Link-policy helper did not finish";
    wait.stopOnTimeout = true;
    wait.settle = 0ms;
    Task<> ended = waitForTransferEnd(window, std::move(wait));
    co_await ended;
    const std::filesystem::path destination = fixture.dataFolder / linkCase.name;
    const std::string text = terminalText(window);
    if (linkCase.name == publishedCase)
        checkPublished(destination, text);
    else
        checkRefused(linkCase, destination, text);
    printPass("native bounded download " + std::string(linkCase.name) +
              ": expected type policy/publication/private modes");
}

bool linkPointsAt(const std::filesystem::path &link, const std::filesystem::path &target)
{
    return std::filesystem::read_symlink(link) == target;
}

void checkUntouched(const AppModel &model, const TransferFixture &fixture)
{
    constexpr char changed[] = "Link-policy check changed sources/links/trust or retained stages";
    require(readWholeFile(fixture.path("outside-target")) == linkTargetBytes &&
                readWholeFile(fixture.path("regular-first")) == regularPayload,
            changed);
    require(linkPointsAt(fixture.path("linked-tree") / "zzz-link", fixture.path("outside-target")) &&
                linkPointsAt(fixture.path("root-folder-link"), fixture.path("valid-tree")) &&
                linkPointsAt(fixture.path("root-file-link"), fixture.path("outside-target")),
            changed);
    require(noStagingLeft(fixture.dataFolder) && noPersistentTrust(model) && agentStopped(model), changed);
}

Task<> checkLinkPolicy(AppModel &model)
{
    const TransferFixture fixture = readTransferFixture(linkPolicyFixture, model);
    layOutRemoteTree(fixture);
    const kit::ConnectionProfile profile = loopbackProfile(fixture);
    for (const LinkCase &linkCase : cases) {
        Task<> ran = runCase(model, fixture, profile, linkCase);
        co_await ran;
    }
    checkUntouched(model, fixture);
    printPass(
        "root/nested/file-set links refuse without publication; valid tree succeeds; source/link/target "
        "bytes and staging/trust/agent cleanup preserved");
    model.disconnectAll();
}

} // namespace

Task<> downloadLinkPolicyChecks(AppModel &model, const std::string &directory, bool)
{
    Task<> scenario = checkLinkPolicy(model);
    co_await concludeSnapshotScenario(model, std::move(scenario), "SNAPSHOT done " + directory);
}

} // namespace app::verification
