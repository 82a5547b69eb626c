/*
 * The "literal-downloads" suite: a remote file and a remote folder whose names hold embedded and
 * trailing backslashes, shell characters and a Greek letter, each downloaded by that exact name
 * (the application escapes the helper's pattern characters), the payload arriving byte for
 * byte, the sources unchanged, no stage and no trust left. No window is captured.
 */
#include "app/application/app_model.h"
#include "app/verification/core/fixture_constants.h"
#include "app/verification/core/require.h"
#include "app/verification/core/scenario_end.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/transfers/loopback_profile.h"
#include "app/verification/transfers/transfer_bytes.h"
#include "app/verification/transfers/transfer_cleanup.h"
#include "app/verification/transfers/transfer_files.h"
#include "app/verification/transfers/transfer_fixture.h"
#include "app/verification/transfers/transfer_runs.h"
#include "app/session/session_workspace.h"
#include "app/window/terminal_window_controller.h"

#include "kit/files/posix_file.h"
#include "kit/transfer/file_transfer_request.h"

#include <array>

namespace app::verification {

namespace {

using namespace std::chrono_literals;

const FixtureRule literalDownloadFixture{
    kHostKeysFixturePrefix,
    {FixtureKey::privateKeyPath},
    {FixturePathCheck::key, FixturePathCheck::dataFolder},
    false,
    "Missing private literal-download fixture",
    "Literal downloads require private fixtures",
};

// Every backslash is a character of its name; "/" is the only separator.
constexpr char remoteFile[] = "file\\ ;$'\u03ba\\";
constexpr char remoteFolder[] = "folder\\ ;$'\u03ba\\";
constexpr char nestedFile[] = "nested\\/file\\name.bin";
constexpr std::size_t payloadSize = 131073;

struct LiteralCase {
    const char *source;
    bool recursive;
    const char *localName;
    const char *compared; // inside the destination; empty: the destination itself
};

constexpr std::array<LiteralCase, 2> cases{{
    {remoteFile, false, "downloaded-file", ""},
    {remoteFolder, true, "downloaded-folder", nestedFile},
}};

Task<> downloadLiterally(AppModel &model, const TransferFixture &fixture,
                         const kit::ConnectionProfile &profile, const LiteralCase &literal,
                         const std::string &payload)
{
    kit::FileTransferRequest request{profile, kit::TransferDirection::download,
                                     fixture.dataFolder / literal.localName,
                                     fixture.path(literal.source).native()};
    request.recursive = literal.recursive;
    TerminalWindowController &window = launchTransfer(model, request, "Literal download failed to launch");
    // A time-out is reported as wrong bytes, as the check was meant: the session is stopped first.
    constexpr char changed[] = "VOSK source wildcard grammar changed literal remote name or bytes";
    TransferWait wait;
    wait.rounds = {800, 20ms};
    wait.timeout = changed;
    wait.stopOnTimeout = true;
    wait.settle = 0ms;
    Task<> ended = waitForTransferEnd(window, std::move(wait));
    co_await ended;
    const std::filesystem::path destination = fixture.dataFolder / literal.localName;
    const std::filesystem::path compared = *literal.compared ? destination / literal.compared : destination;
    if (!containsText(terminalText(window), "Transfer completed.") || readWholeFile(compared) != payload) {
        window.workspace().session().stop();
        throw kit::ProfileError(changed);
    }
}

Task<> checkLiteralDownloads(AppModel &model)
{
    const TransferFixture fixture = readTransferFixture(literalDownloadFixture, model);
    const std::string payload = bytePattern(payloadSize);
    writeWholeFile(fixture.path(remoteFile), payload);
    kit::posix::createFolders(fixture.path(remoteFolder) / "nested\\");
    writeWholeFile(fixture.path(remoteFolder) / nestedFile, payload);
    const kit::ConnectionProfile profile = loopbackProfile(fixture);
    for (const LiteralCase &literal : cases) {
        Task<> downloaded = downloadLiterally(model, fixture, profile, literal, payload);
        co_await downloaded;
    }
    require(readWholeFile(fixture.path(remoteFile)) == payload &&
                readWholeFile(fixture.path(remoteFolder) / nestedFile) == payload &&
                noStagingLeft(fixture.dataFolder) && noPersistentTrust(model),
            "Literal download changed sources, retained staging or persisted trust");
    printPass(
        "native explicit file/folder source paths retain embedded/trailing backslashes, Unicode and shell "
        "characters; binary bytes/source preservation, publication/staging/trust cleanup verified");
    model.disconnectAll();
}

} // namespace

Task<> literalDownloadChecks(AppModel &model, const std::string &directory, bool)
{
    Task<> scenario = checkLiteralDownloads(model);
    co_await concludeSnapshotScenario(model, std::move(scenario), "SNAPSHOT done " + directory);
}

} // namespace app::verification
