/*
 * The pinned host-key connection groups (host_key_pin_checks.h).
 */
#include "app/verification/hostkeys/host_key_pin_checks.h"

#include "app/application/app_model.h"
#include "app/session/session_workspace.h"
#include "app/session/terminal_session.h"
#include "app/verification/core/launched_window.h"
#include "app/verification/core/require.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/ssh_session_wait.h"
#include "app/verification/hostkeys/host_key_pin_wait.h"
#include "app/verification/hostkeys/pinned_session_export.h"
#include "app/window/terminal_window_controller.h"

#include "kit/files/posix_file.h"
#include "kit/files/private_session_file.h"
#include "kit/transfer/file_transfer_request.h"
#include "kit/windows/windows_session_import.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>

namespace app::verification {

namespace {

constexpr char marker[] = "PIN_COMMAND_OK";
constexpr char sourceName[] = "pin-source.bin";
constexpr char uploadName[] = "pin-upload.bin";
constexpr char preservedName[] = "pin-preserved.bin";
constexpr char preserved[] = "PRESERVE";
constexpr std::size_t sourceSize = 8192;
constexpr std::size_t readLimit = 1024 * 1024;
constexpr char mismatchReport[] = "Host key not in manually configured list";
constexpr char mismatchNotLaunched[] = "Mismatch fixture failed to launch";

std::filesystem::path at(const PinRun &run, std::string_view name)
{
    return std::filesystem::path(run.fixture.folder) / name;
}

// Staged and renamed over the name, so a link planted in the driver's folder is replaced, not
// followed.
void writeFixtureFile(const PinRun &run, std::string_view name, std::string_view bytes)
{
    kit::PrivateSessionFile::write(bytes, at(run, name));
}

std::string readFixtureFile(const PinRun &run, std::string_view name)
{
    const std::string sentence = "Unreadable pin fixture file";
    return kit::posix::readChosenFile(at(run, name), readLimit, {std::nullopt, sentence, sentence, sentence});
}

std::string sourceBytes()
{
    std::string bytes(sourceSize, '\0');
    for (std::size_t i = 0; i < sourceSize; ++i)
        bytes[i] = static_cast<char>(i % 251);
    return bytes;
}

std::string textOf(TerminalWindowController &window) { return window.workspace().session().copy(true); }

kit::FileTransferRequest transferRequest(const PinRun &run, kit::TransferDirection direction,
                                         std::string_view localName)
{
    return kit::FileTransferRequest(run.profile, direction, at(run, localName), at(run, uploadName).native());
}

kit::ConnectionProfile emptyDraft()
{
    return kit::ConnectionProfile("", kit::ConnectionKind::ssh, "", std::nullopt, "", "", 9600);
}

using Launch = std::function<bool(const PinRun &)>;

Task<> checkRefused(PinRun &run, std::string_view kind, const Launch &launch)
{
    writeFixtureFile(run, preservedName, preserved);
    TerminalWindowController &window = launchedWindow(run.model, launch(run), mismatchNotLaunched);
    Task<> settled = pinWait(window, false, run.sleep);
    co_await settled;
    const TerminalSession &session = window.workspace().session();
    const bool refused = session.state() == "Session ended (1)" && !loggedAccessGranted(session) &&
                         (textOf(window).find(mismatchReport) != std::string::npos ||
                          session.eventLog().text().find(mismatchReport) != std::string::npos);
    const bool kept = readFixtureFile(run, preservedName) == preserved;
    require(refused && kept,
            "Mismatch did not reject " + std::string(kind) + " before access or changed the destination");
}

// The profile as a Windows export of it decodes; a decode that yields no session is a launch
// that cannot be made.
kit::ConnectionProfile throughWindowsExport(const kit::ConnectionProfile &profile)
{
    const kit::WindowsSessionImport decoded = kit::WindowsSessionImport::decode(
        windowsPinnedRegistry(profile), kit::WindowsSessionEncoding::utf8, {}, {});
    const std::vector<kit::ConnectionProfile> &profiles = decoded.archive.profiles();
    require(!profiles.empty(), mismatchNotLaunched);
    return profiles.front();
}

} // namespace

kit::ConnectionProfile withPins(kit::ConnectionProfile profile, std::string pins)
{
    kit::ConnectionOptions options = profile.connectionOptions();
    options.hostKeyPinsText = std::move(pins);
    profile.setConnectionOptions(std::move(options));
    return profile;
}

Task<> checkMatchingPin(PinRun &run)
{
    AppModel &model = run.model;
    model.save(run.profile);
    model.setDraft(emptyDraft());
    model.loadSelected();
    require(model.draft() == run.profile, "Pins Save/Load failed");
    const auto fresh = std::make_unique<AppModel>();
    require(std::ranges::find(fresh->connections(), run.profile) != fresh->connections().end(),
            "Pins Save/Load failed");
    TerminalWindowController &window =
        launchedWindow(model, model.connect(run.profile, nullptr), "Pinned command did not launch");
    Task<> first = pinWait(window, false, run.sleep);
    co_await first;
    require(textOf(window).find(marker) != std::string::npos, "Matching pin command failed");
    model.setDraft(withPins(model.draft(), run.decoy));
    model.reconnect();
    Task<> restarted = pinWait(window, false, run.sleep);
    co_await restarted;
    require(window.workspace().profile == run.profile && textOf(window).find(marker) != std::string::npos,
            "Restart replaced captured pins");
    printLine("PASS matching pin among alternatives admits actual SSH with no trust prompt; "
              "Save/Load/reload/Restart retain pins");
}

Task<> checkPinnedSFTP(PinRun &run)
{
    AppModel &model = run.model;
    TerminalWindowController &console = launchedWindow(model, model.openSFTPConsole(run.profile, nullptr),
                                                       "Pinned SFTP console did not launch");
    Task<> prompt = pinWait(console, true, run.sleep);
    co_await prompt;
    console.workspace().session().input("quit\r");
    Task<> quit = pinWait(console, false, run.sleep);
    co_await quit;
    const std::string source = sourceBytes();
    writeFixtureFile(run, sourceName, source);
    TerminalWindowController &upload = launchedWindow(
        model, model.startTransfer(transferRequest(run, kit::TransferDirection::upload, sourceName), nullptr),
        "Pinned transfer did not launch");
    Task<> copied = pinWait(upload, false, run.sleep);
    co_await copied;
    require(readFixtureFile(run, uploadName) == source, "Pinned transfer bytes differ");
    printLine(
        "PASS native SFTP console and actual binary file transfer use matching saved pins without trust "
        "prompts");
}

Task<> checkMismatchedPin(PinRun &run)
{
    run.profile = withPins(run.profile, run.decoy);
    run.profile.closeOnExit = kit::CloseOnExit::clean;
    if (run.windowsPins)
        run.profile = throughWindowsExport(run.profile);
    AppModel &model = run.model;
    const std::array<std::pair<std::string_view, Launch>, 3> kinds{{
        {"terminal", [&model](const PinRun &r) { return model.connect(r.profile, nullptr); }},
        {"console", [&model](const PinRun &r) { return model.openSFTPConsole(r.profile, nullptr); }},
        {"transfer",
         [&model](const PinRun &r) {
             return model.startTransfer(transferRequest(r, kit::TransferDirection::download, preservedName),
                                        nullptr);
         }},
    }};
    for (const auto &[kind, launch] : kinds) {
        Task<> refused = checkRefused(run, kind, launch);
        co_await refused;
    }
    require(!std::filesystem::exists(model.storageDirectory() / "sshhostkeys"),
            "Pins changed the normal trust cache");
    printLine("PASS mismatched terminal/console/transfer pins reject before authentication with no "
              "cache/prompt fallback; existing download remains intact");
}

} // namespace app::verification
