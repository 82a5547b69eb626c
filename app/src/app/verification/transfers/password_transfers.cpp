/*
 * The password-authenticated transfer checks (password_transfers.h): two phases of one download
 * of "password-source.bin" onto "password-download.bin" in the fixture folder, which the loopback
 * server serves at the same paths, then the partial-download Cancel.
 */
#include "app/verification/transfers/password_transfers.h"

#include "app/application/app_model.h"
#include "app/filetransfer/file_transfer_controller.h"
#include "app/session/session_workspace.h"
#include "app/session/terminal_session.h"
#include "app/tasks/task_sleeps.h"
#include "app/verification/core/fixture_constants.h"
#include "app/verification/transfers/cancelled_partial_download.h"
#include "app/verification/transfers/loopback_profile.h"
#include "app/verification/transfers/transfer_files.h"
#include "app/verification/transfers/transfer_fixture.h"
#include "app/verification/transfers/transfer_runs.h"
#include "app/window/terminal_window_controller.h"

#include "kit/base/profile_error.h"
#include "kit/channel/ssh_authentication_request.h"
#include "kit/transfer/file_transfer_request.h"

#include <algorithm>

namespace app::verification {

namespace {

using kit::TransferDirection;

const FixtureRule passwordFixture{
    kHostKeysFixturePrefix,
    {FixtureKey::root, FixtureKey::password},
    {FixturePathCheck::root},
    false,
    "Missing private password transfer fixture",
    "Password transfer fixture must be private",
};

constexpr char sourceName[] = "password-source.bin";
constexpr char destinationName[] = "password-download.bin";
constexpr char sourceBytes[] = "DISPOSABLE_TRANSFER_BYTES";
constexpr char preservedBytes[] = "preserved destination";
constexpr char resultFailed[] = "Password transfer result/preservation/secret check failed";

// Phase 1 leaves the user name blank and continues every sheet; phase 2 names the user and
// cancels the password sheet once the password is typed into it.
struct Phase {
    std::string_view username;
    bool cancelAuthentication;
    std::string_view destinationBytes;
    std::string_view variant;
};

constexpr Phase blankLogin{"", false, sourceBytes, "login plus blank username"};
constexpr Phase cancelledPassword{kFixtureUser, true, preservedBytes, "Cancel"};

// What the phase typed: a login into an echoed sheet, the password into a hidden one.
struct Typed {
    bool username = false;
    bool password = false;
};

// Sheets going to the server get "test" in every field when a prompt echoes, else the password;
// any other sheet gets empty fields. A sheet without a pending request is left alone.
AuthenticationAnswer typedAnswer(const std::string &password, bool cancelAuthentication, Typed &typed)
{
    return [&password, cancelAuthentication,
            &typed](const kit::SSHAuthenticationRequest *pending) -> std::optional<AuthenticationReply> {
        if (!pending)
            return std::nullopt;
        AuthenticationReply reply{std::string(), continueButton};
        if (pending->toServer && !pending->prompts.empty()) {
            const bool echoed = std::any_of(pending->prompts.begin(), pending->prompts.end(),
                                            [](const auto &prompt) { return prompt.echo; });
            (echoed ? typed.username : typed.password) = true;
            reply.fieldText = echoed ? std::string(kFixtureUser) : password;
        }
        if (cancelAuthentication && typed.password)
            reply.button = cancelSheetButton;
        return reply;
    };
}

struct PasswordTransfers {
    AppModel &model;
    TransferFixture fixture;
    WaitSleep sleep;

    std::filesystem::path destination() const { return fixture.path(destinationName); }
};

Task<> runPhase(PasswordTransfers &run, const Phase &phase)
{
    LoopbackChoices choices;
    choices.username = std::string(phase.username);
    const kit::FileTransferRequest request{loopbackProfile(run.fixture, choices), TransferDirection::download,
                                           run.destination(), run.fixture.path(sourceName).native()};
    TerminalWindowController &window = launchTransfer(run.model, request, "Password transfer did not start");
    Typed typed;
    TransferWait wait;
    wait.timeout = resultFailed;
    wait.authentication = typedAnswer(run.fixture.password, phase.cancelAuthentication, typed);
    wait.fieldsLeftFilled = "Transfer auth fields not cleared";
    Task<> finished = waitForTransferEnd(window, std::move(wait), run.sleep);
    co_await finished;
    if (!typed.password || containsText(terminalText(window), run.fixture.password) ||
        containsText(eventLogText(window), run.fixture.password) ||
        readWholeFile(run.destination()) != phase.destinationBytes)
        throw kit::ProfileError(resultFailed);
    if (!phase.cancelAuthentication && !typed.username)
        throw kit::ProfileError("Blank transfer username bypassed native prompt");
    if (phase.cancelAuthentication && transferMessage(run.model) != cancelledTransferMessage)
        throw kit::ProfileError("Authentication Cancel lost explicit transfer cancellation");
    printPass("native SFTP password " + std::string(phase.variant) +
              ": typed prompts, cleared secure fields, no secret output, correct destination");
}

} // namespace

Task<> transferAuthenticationChecks(AppModel &model, WaitSleep sleep)
{
    if (!sleep)
        sleep = sleepFor;
    PasswordTransfers run{
        .model = model, .fixture = readTransferFixture(passwordFixture, model), .sleep = sleep};
    writeWholeFile(run.fixture.path(sourceName), sourceBytes);
    model.showFileTransfer();
    for (const Phase *phase : {&blankLogin, &cancelledPassword}) {
        writeWholeFile(run.destination(), preservedBytes);
        Task<> ran = runPhase(run, *phase);
        co_await ran;
    }
    Task<> cancelled = cancelPartialDownload(model, run.fixture, run.destination(), sleep);
    co_await cancelled;
}

} // namespace app::verification
