/*
 * One transfer of a scenario from start to end: the launch through AppModel::startTransfer with
 * no window to restart, the finish wait that answers the transfer window's sheets until the
 * copy helper's exit has been handled whole (its result line written, the stage published or
 * removed), and the readers of the window's terminal text and event log. The wait's shape is
 * one; each scenario's departures are its fields.
 */
#pragma once

#include "app/tasks/bounded_wait.h"
#include "app/tasks/task.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/sheet_buttons.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kit {
struct FileTransferRequest;
struct SSHAuthenticationRequest;
} // namespace kit

namespace app {

class AppModel;
class TerminalSession;
class TerminalWindowController;

namespace verification {

// Starts the request in a new terminal window and answers that window, the current one once
// startTransfer returned true. Otherwise throws kit::ProfileError with the model's connection
// error when `preferConnectionError` and one is set, else with `failure`.
TerminalWindowController &launchTransfer(AppModel &model, const kit::FileTransferRequest &request,
                                         std::string_view failure, bool preferConnectionError = false);

// The host-key sheet's buttons ("Cancel", "Connect Once", "Trust and Connect") and the
// algorithm warning's ("Cancel", "Continue Once"): a scenario never trusts for good.
inline constexpr std::size_t cancelButton = 0;

// The authentication sheet's buttons.
inline constexpr std::size_t continueButton = 0;
inline constexpr std::size_t cancelSheetButton = 1;

// What a wait does with an authentication sheet: the text put into every field first (none:
// the fields as they are), then the button pressed.
struct AuthenticationReply {
    std::optional<std::string> fieldText;
    std::size_t button = continueButton;
};
// Chooses the reply from the session's pending request (null when none is pending); no reply
// leaves the sheet as it is for this round.
using AuthenticationAnswer =
    std::function<std::optional<AuthenticationReply>(const kit::SSHAuthenticationRequest *pending)>;

// "Continue" with the fields as they stand.
AuthenticationAnswer continueAsIs();
// Every field emptied, then "Continue": an unexpected credential prompt gets nothing, so the
// transfer fails rather than hangs.
AuthenticationAnswer continueEmpty();

// What follows the time-out sentence: nothing, the event log, the terminal text, or the event
// log, one space and the terminal text.
enum class TimeoutDetail { none, eventLog, terminalText, eventLogAndText };

// The sentence followed by the session's detail.
std::string withDetail(std::string sentence, TimeoutDetail detail, const TerminalSession &session);

struct TransferWait {
    BoundedWait rounds{500, std::chrono::milliseconds(20)};
    std::string timeout;
    TimeoutDetail detail = TimeoutDetail::none;
    // Pressed on a host-key or algorithm-warning sheet.
    std::size_t verificationButton = connectOnceButton;
    // Empty: authentication sheets are left alone.
    AuthenticationAnswer authentication = continueAsIs();
    // When set, every field of an answered authentication sheet must be empty right after its
    // button was pressed, else this sentence is thrown.
    std::string fieldsLeftFilled;
    // Ends the wait early: tested in a round with a child once its sheets were answered; when it
    // holds, the wait goes on to the settle without sleeping the round and without the time-out.
    std::function<bool()> until;
    // Watch the window's current session anew each round, not the one it held at the start.
    bool rereadSession = false;
    // Disconnect the session before the time-out is thrown.
    bool stopOnTimeout = false;
    // The pause after the exit was handled; zero for none.
    std::chrono::milliseconds settle{100};
};

// A round whose session has no child (and no exit still being handled) does nothing and does
// not sleep, so the wait ends in the first round after the exit was handled; any other round
// answers the open sheets, then sleeps one step unless `until` holds. When the rounds run out
// with the child still there and `until` never held, throws kit::ProfileError: the time-out
// sentence and its detail. `sleep` replaces the pauses in tests.
Task<> waitForTransferEnd(TerminalWindowController &controller, TransferWait wait, WaitSleep sleep = {});

// Waits up to 500 rounds of 20 ms, answering nothing, until the window's host-key sheet is up or
// its helper has gone; then the download stage that `dataFolder` lists first, while the helper
// is held at that question, or none (no sheet, or no stage).
Task<std::optional<std::filesystem::path>> stageAtHostKeyPause(TerminalWindowController &controller,
                                                               std::filesystem::path dataFolder);

// A wait that answers the host-key sheet with Connect Once (or Cancel without `trust`) for
// `rounds`, ends at the helper's exit with no settle, and stops the session at the time-out.
TransferWait stoppingWait(BoundedWait rounds, std::string timeout, bool trust);

// Waits as `wait` does (its `until` replaced) until `seen` holds in a round with a child; when
// the helper ends or the rounds run out first, the session is stopped and kit::ProfileError
// with the time-out sentence thrown.
Task<> waitUntilSeen(TerminalWindowController &controller, TransferWait wait, std::function<bool()> seen);

// The completion's message for a transfer ended by Cancel Transfer, Disconnect or a Cancel in
// a sheet.
inline constexpr char cancelledTransferMessage[] = "Transfer cancelled. Output retained.";

// The File Transfer window's status line; none while that window was never shown.
std::optional<std::string> transferMessage(const AppModel &model);

// "PASS " and the sentence of a behaviour just established.
void printPass(std::string_view sentence);

// How many times `part` appears in `text`, without overlapping (containsText is core's).
std::size_t countText(std::string_view text, std::string_view part);

// The window's current session: its whole terminal text (scrollback and screen), and its event
// log with every event.
std::string terminalText(const TerminalWindowController &controller);
std::string eventLogText(const TerminalWindowController &controller);

} // namespace verification
} // namespace app
