/*
 * What the default self-test's steps share: pauses that never fail, the two line endings a
 * marker may be printed with and the line that is exactly one (also once trimmed), a session's
 * whole text through the engine, the shell fixtures' launch and their bounded waits, the numbers
 * a fixture prints (the byte-echo child's among them), the current window's terminal view and its
 * focus, a terminal window's content (the area below its own menu bar) measured and sized, the
 * terminal windows' children, and an environment variable read.
 */
#pragma once

#include "app/session/launch_environment.h"
#include "app/tasks/bounded_wait.h"
#include "app/tasks/task.h"

#include <QPointer>
#include <QSize>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace app {

class AppModel;
class TerminalCanvas;
class TerminalSession;
class TerminalWindowController;

namespace verification {

// A sleep on the monotonic clock; an early end counts as a completed pause.
Task<> pause(std::chrono::milliseconds duration);

// `part` appears in `text`.
bool containsText(std::string_view text, std::string_view part);
// `text` holds `marker` followed by CR LF, or by LF alone.
bool containsLine(std::string_view text, std::string_view marker);
// One of `text`'s lines, split at LF, is exactly `line`: a typed command that holds the marker
// inside a longer line never counts.
bool hasExactLine(std::string_view text, std::string_view line);
// The same with lines split at every line break (kit::text::isNewline) and trimmed of blanks at
// both ends: a marker the terminal shows padded still counts, one after a prompt does not.
bool hasTrimmedLine(std::string_view text, std::string_view line);

// Scrollback and screen, read from the engine itself.
std::string engineText(const TerminalSession &session);
// The same for a session that may be gone: empty then.
std::string engineText(const QPointer<TerminalSession> &session);

// The program with these arguments and title, in the model's storage folder; every other launch
// setting at its default.
LaunchRequest localRequest(const AppModel &model, std::string path, std::vector<std::string> arguments,
                           std::string title);
// The same for "/bin/sh".
LaunchRequest shellRequest(const AppModel &model, std::vector<std::string> arguments, std::string title);
// "/usr/bin/python3" with "-u", "-c" and the script, likewise.
LaunchRequest pythonRequest(const AppModel &model, std::string_view script, std::string title);
// The byte-echo child's script: "stty raw -echo; printf '<marker>\r\n'; od -An -v -tu1 -N<count>",
// the \r\n left for printf; it prints the next `count` bytes it reads in decimal, then ends.
std::string byteEchoCommand(std::string_view marker, int count);

// Bounded waits: while the session has a child or runs; until the engine's text holds `text`.
Task<> waitForChildEnd(const TerminalSession &session, BoundedWait wait);
Task<> waitForEngineText(const TerminalSession &session, std::string_view text, BoundedWait wait);
// Until what `read` answers holds `text`.
Task<> waitForText(std::function<std::string()> read, std::string_view text, BoundedWait wait);
// The session stopped, then the wait while it has a child or runs; nothing when it is gone.
Task<> stopAndWaitForEnd(QPointer<TerminalSession> session, BoundedWait wait);
// The fixture scenarios' exit wait: until the session's child is gone, within `wait`; otherwise
// the session stopped and ProfileError(failure).
Task<> waitForChildEndOrStop(TerminalSession &session, BoundedWait wait, std::string failure);
// That wait for 200 rounds of 25 ms, failing with "Mouse fixture did not exit".
Task<> mousePresetWait(TerminalSession &session);

// The file's bytes; absent when it cannot be read.
std::optional<std::string> readWholeFile(const std::string &path);
// Creates (0600, never through a final link) or truncates the file and writes the bytes, not
// atomically; throws std::system_error.
void writePlainFile(const std::filesystem::path &path, std::string_view bytes);

// The pieces of `text` between runs of white space (Unicode's), none empty.
std::vector<std::string> whitespacePieces(std::string_view text);
// The pieces that read whole as base-10 integers (an optional sign, then digits), in order.
std::vector<long long> printedIntegers(std::string_view text);
// The byte values 0 to 255 printed after the first `marker` of `text`, later markers left out.
std::vector<int> echoedBytes(std::string_view text, std::string_view marker);

// The window of the model's current terminal window and the first terminal view in it; both
// null when either is missing.
struct CurrentView {
    QWidget *window = nullptr;
    TerminalCanvas *view = nullptr;
};
CurrentView currentView(const AppModel &model);
struct FixtureView {
    QWidget *window = nullptr;
    TerminalCanvas *canvas = nullptr;
};
// The current terminal window and the session's canvas in it; both null when either is missing.
FixtureView sessionView(const AppModel &model, const TerminalSession &session);
// The window made key and front, the view its focus.
void focusView(QWidget &window, TerminalCanvas &view);
// The controller's window; null when the controller is gone.
QWidget *windowOf(const QPointer<TerminalWindowController> &controller);
// Some terminal window's session still has a child: a process, or an exit not yet handled.
bool anyWindowHasChild(const AppModel &model);

// The variable's value; absent when it is not set.
std::optional<std::string> environmentValue(const char *name);

QSize contentSize(const QWidget &window);
// Resizes the window so its content gets this size.
void setContentSize(QWidget &window, QSize size);

} // namespace verification
} // namespace app
