/*
 * The existing-log question: the alert the engine's session-log calls
 * (session/terminal_session.h, kx_terminal_start_log and kx_terminal_reconfigure_log) ask
 * through a plain C function pointer when the log file already holds data. It is answered
 * inside that call, so it is the one alert run in a nested event loop; a replaceable prompter
 * runs it, so tests answer without a display.
 */
#pragma once

#include <QAbstractButton>
#include <QMessageBox>

#include <functional>
#include <optional>
#include <string>

namespace app {

// The engine's answers.
enum ExistingLogAnswer : int { cancelLog = 0, appendToLog = 1, overwriteLog = 2 };

// Runs the alert and returns the button that closed it (null when none did).
using ExistingLogPrompter = std::function<QAbstractButton *(QMessageBox &alert)>;

// Shows "Log file already exists" for `path` (absent shows no name): Append 1, Overwrite 2,
// Cancel, Escape or anything else 0.
int askAboutExistingLog(const std::optional<std::string> &path);
// The same in the engine's callback form (kx_log_question_fn); a null name is no name.
int askAboutExistingLogFile(const char *filename);

// Replaces how the alert is run; returns the previous prompter.
ExistingLogPrompter setExistingLogPrompter(ExistingLogPrompter prompter);

} // namespace app
