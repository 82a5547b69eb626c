/*
 * The "literal-transfer-names" self-test: a backslash in a file or folder name is an ordinary
 * character end to end. A batch upload of two files whose names end in the same Windows-style
 * suffix keeps both; a recursive upload keeps a root, a nested folder, a binary file and an
 * empty folder whose names hold backslashes; no host key is trusted for good.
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
#include "app/window/terminal_window_controller.h"

#include "kit/files/posix_file.h"
#include "kit/transfer/file_transfer_request.h"

namespace app::verification {

namespace {

const FixtureRule literalNamesFixture{
    kHostKeysFixturePrefix,
    {FixtureKey::privateKeyPath, FixtureKey::root},
    {FixturePathCheck::root, FixturePathCheck::key},
    false,
    "Missing private filename fixture",
    "Filename fixture must be private",
};

constexpr char firstName[] = "first\\same.bin";
constexpr char secondName[] = "second\\same.bin";
constexpr char rootName[] = "folder\\\u03ba"; // 9 bytes
constexpr char binaryPath[] = "nested\\part/first\\binary.bin";
constexpr char emptyFolder[] = "empty\\folder";
const std::string firstBytes("\x00\x01\x02\xff", 4);
const std::string secondBytes("\x03\x04\x05\xfe", 4);
constexpr std::size_t binarySize = 65539;

Task<> finishLiteralNames(TerminalWindowController &window)
{
    TransferWait wait;
    wait.timeout = "Literal-name fixture did not finish";
    Task<> ended = waitForTransferEnd(window, std::move(wait));
    co_await ended;
    const std::string text = terminalText(window);
    require(containsText(text, "Transfer completed."), "Literal-name upload failed: " + text);
}

bool present(const std::filesystem::path &path) { return probeFile(path).kind != FileKind::missing; }

Task<> checkBatch(AppModel &model, const TransferFixture &fixture, const kit::ConnectionProfile &profile)
{
    const std::filesystem::path target = fixture.path("target");
    makeFolder(target);
    writeWholeFile(fixture.path(firstName), firstBytes);
    writeWholeFile(fixture.path(secondName), secondBytes);
    const kit::FileTransferRequest batch{profile,
                                         kit::TransferDirection::upload,
                                         fixture.path(firstName),
                                         target.native(),
                                         {fixture.path(secondName)}};
    Task<> finished = finishLiteralNames(launchTransfer(model, batch, "Literal-name batch did not launch"));
    co_await finished;
    require(readWholeFile(target / firstName) == firstBytes &&
                readWholeFile(target / secondName) == secondBytes,
            "Unix backslash basenames collapsed during batch upload");
    require(!present(target / "same.bin"), "Windows path syntax stripped Unix basename prefixes");
    printPass("native SFTP batch preserves distinct literal backslash basenames with identical Windows-style "
              "suffixes");
}

Task<> checkFolder(AppModel &model, const TransferFixture &fixture, const kit::ConnectionProfile &profile)
{
    const std::filesystem::path root = fixture.path(rootName);
    const std::string binary = bytePattern(binarySize);
    kit::posix::createFolders(root / "nested\\part");
    makeFolder(root / emptyFolder);
    writeWholeFile(root / binaryPath, binary);
    const std::filesystem::path target = fixture.path("target");
    kit::FileTransferRequest folder{profile, kit::TransferDirection::upload, root, target.native()};
    folder.recursive = true;
    Task<> finished = finishLiteralNames(launchTransfer(model, folder, "Literal-name folder did not launch"));
    co_await finished;
    constexpr char changed[] = "Recursive Unix backslash names/trust changed";
    require(readWholeFile(target / rootName / binaryPath) == binary, changed);
    require(present(target / rootName / emptyFolder) && !present(target / "\u03ba") &&
                noPersistentTrust(model),
            changed);
    printPass("recursive SFTP preserves backslash/Unicode root, nested directory, binary filename and empty "
              "directory; no persistent trust");
}

Task<> checkLiteralNames(AppModel &model)
{
    const TransferFixture fixture = readTransferFixture(literalNamesFixture, model);
    const kit::ConnectionProfile profile = loopbackProfile(fixture);
    Task<> batch = checkBatch(model, fixture, profile);
    co_await batch;
    Task<> folder = checkFolder(model, fixture, profile);
    co_await folder;
    model.disconnectAll();
}

} // namespace

Task<> literalTransferNamesSelftest(AppModel &model, bool)
{
    Task<> scenario = checkLiteralNames(model);
    co_await concludeSnapshotScenario(model, std::move(scenario), "SELFTEST PASS literal-transfer-names");
}

} // namespace app::verification
