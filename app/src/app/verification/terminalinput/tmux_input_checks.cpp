/*
 * The terminal-multiplexer checks (terminal_input_steps.h): one tmux server under two terminal
 * windows in turn, driven as a person drives it: key presses through the first window (the
 * prefix, a split, pane moves, copy mode, the detach) and commands typed into its panes. Every
 * command prints its marker through a "%s" format, so a command's echo never holds it.
 */
#include "app/verification/terminalinput/terminal_input_steps.h"

#include "app/application/app_model.h"
#include "app/canvas/terminal_canvas.h"
#include "app/process/child_process.h"
#include "app/session/terminal_session.h"
#include "app/verification/core/find_canvas.h"
#include "app/verification/core/report_text.h"
#include "app/verification/core/require.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/synthetic_input.h"
#include "app/verification/terminalinput/terminal_screen.h"
#include "app/verification/terminalinput/tmux_command.h"
#include "app/window/terminal_host_window.h"
#include "app/window/terminal_window_controller.h"

#include "kit/records/terminal_options.h"
#include "kit/text/unicode_text.h"

#include <QAccessible>
#include <QPointer>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace app::verification {

namespace {

constexpr std::string_view tmuxStatusLine = "[kestrune-test]";
constexpr std::string_view tmuxPaneBorder = "\xE2\x94\x82"; // U+2502
constexpr std::string_view tmuxCopyMarker = "MUX_COPY caf\xC3\xA9 \xE7\x95\x8C";
constexpr std::string_view tmuxRightMarker = "MUX_RIGHT caf\xC3\xA9 \xE7\x95\x8C";
constexpr std::string_view tmuxSearchPrompt = "(search up)";
constexpr BoundedWait tmuxPollWait{60, 40ms};
constexpr BoundedWait tmuxSearchWait{100, 40ms};
constexpr BoundedWait tmuxClientWait{100, 40ms};
constexpr int tmuxScreenTries = 100;
constexpr std::chrono::milliseconds tmuxStep{40};
// The window tmuxShrink, in logical pixels off the content size.
constexpr QSize tmuxShrink{144, 96};

const std::vector<std::string> tmuxConfigurationLines{
    "set -g default-shell /bin/sh", "set -g default-command 'exec /bin/sh'",
    "set -g status-left-length 32", "set -g status-right ''",
    "set -g mode-keys vi",          "set -s set-clipboard off",
};

const KeyEvent tmuxPrefixKey{QString(QChar(0x02)), QStringLiteral("b"), modifier::control, 11, false};
const KeyEvent percentKey{QStringLiteral("%"), QStringLiteral("5"), modifier::shift, 23, false};
const KeyEvent leftArrowKey = keyEvent(keyCode::leftArrow, modifier::numericPad | modifier::function);
const KeyEvent openBracketKey{QStringLiteral("["), QStringLiteral("["), 0, 33, false};
const KeyEvent questionKey{QStringLiteral("?"), QStringLiteral("/"), modifier::shift, 44, false};
const KeyEvent lineSelectKey{QStringLiteral("V"), QStringLiteral("V"), modifier::shift, keyCode::v, false};
const KeyEvent detachKey{QStringLiteral("d"), QStringLiteral("d"), 0, 2, false};

std::string tmuxConfigurationText()
{
    std::string text;
    for (const std::string &line : tmuxConfigurationLines)
        text += line + "\n";
    return text;
}

std::string tmuxResizedCommand(int rows)
{
    return "i=0; while [ \"$(stty size | cut -d ' ' -f 1)\" != " + std::to_string(rows) +
           " ] && [ \"$i\" -lt 40 ]; do sleep 0.05; i=$((i+1)); done; printf 'MUX_%s %s\\n' RESIZED \"$(stty "
           "size)\"";
}

// The screen's lines with the empty ones dropped.
std::vector<std::string> tmuxScreenLines(const TerminalSession &session)
{
    std::vector<std::string> lines;
    std::istringstream text(terminalScreen(session));
    for (std::string line; std::getline(text, line);)
        if (!line.empty())
            lines.push_back(line);
    return lines;
}

// One run: its server, its two client sessions and the first one's window.
class TmuxRun {
public:
    TmuxRun(AppModel &model, const Check &check, TmuxServer server)
        : model_(model), check_(check), server_(std::move(server)),
          buffer_(model.dataFolder() / "tmux-copy-buffer")
    {
    }

    Task<> run();
    // Both sessions stopped, then the server killed whatever it answers.
    void cleanUp();

private:
    QPointer<TerminalSession> launchClient(std::vector<std::string> command, std::string title);
    Task<bool> screenContains(std::string_view text, const QPointer<TerminalSession> &session);
    Task<bool> screenContains(std::string_view text) { return screenContains(text, first_); }
    Task<std::vector<int>> paneSize(std::string_view marker);
    bool bufferMatches();
    Task<bool> clientEnded(const QPointer<TerminalSession> &session);
    void type(const QPointer<TerminalSession> &session, std::string_view command);
    void press(const KeyEvent &key);

    Task<> openFirstClient();
    Task<> splitChecks();
    Task<> resizeCheck(const std::vector<int> &split);
    Task<> copyModeChecks();
    Task<> reattachChecks();

    AppModel &model_;
    const Check &check_;
    TmuxServer server_;
    std::filesystem::path buffer_;
    QPointer<TerminalSession> first_;
    QPointer<TerminalSession> reattached_;
    QPointer<QWidget> window_;
    QPointer<TerminalCanvas> canvas_;
    int initialRows_ = 0;
    int initialColumns_ = 0;
};

QPointer<TerminalSession> TmuxRun::launchClient(std::vector<std::string> command, std::string title)
{
    auto owned = std::make_unique<TerminalSession>(kit::TerminalOptions());
    std::vector<std::string> arguments = server_.arguments;
    arguments.insert(arguments.end(), command.begin(), command.end());
    owned->launch(localRequest(model_, server_.binary, std::move(arguments), std::move(title)));
    const QPointer<TerminalSession> session = owned.get();
    model_.replace(std::move(owned), nullptr);
    return session;
}

Task<bool> TmuxRun::screenContains(std::string_view text, const QPointer<TerminalSession> &session)
{
    const std::string wanted(text);
    for (int attempt = 0; attempt < tmuxScreenTries; ++attempt) {
        if (!session)
            co_return false;
        if (containsText(terminalScreen(*session), wanted))
            co_return true;
        if (!session->isRunning())
            co_return false;
        co_await pause(tmuxStep);
    }
    co_return false;
}

// The two numbers `stty size` printed after the marker: [rows, columns] normally.
Task<std::vector<int>> TmuxRun::paneSize(std::string_view marker)
{
    const std::string wanted(marker);
    Task<bool> shown = screenContains(wanted);
    std::vector<int> size;
    const bool seen = co_await shown;
    if (!seen || !first_)
        co_return size;
    for (const std::string &line : tmuxScreenLines(*first_)) {
        const std::size_t at = line.find(wanted);
        if (at == std::string::npos)
            continue;
        const std::vector<std::string> pieces =
            whitespacePieces(std::string_view(line).substr(at + wanted.size()));
        for (std::size_t piece = 0; piece < std::min<std::size_t>(pieces.size(), 2); ++piece)
            for (const long long number : printedIntegers(pieces[piece]))
                size.push_back(int(number));
        break;
    }
    co_return size;
}

bool TmuxRun::bufferMatches()
{
    if (!ChildProcess::succeeded(runTmuxCommand(server_, {"save-buffer", buffer_.string()})))
        return false;
    const std::optional<std::string> saved = readWholeFile(buffer_.string());
    require(saved.has_value(), "Cannot read " + buffer_.string());
    return *saved == std::string(tmuxCopyMarker) + "\n";
}

Task<bool> TmuxRun::clientEnded(const QPointer<TerminalSession> &session)
{
    if (!session)
        co_return false;
    Task<> ended = waitForChildEnd(*session, tmuxClientWait);
    co_await ended;
    co_return session && !session->hasChildProcess() && session->state() == "Session ended";
}

void TmuxRun::type(const QPointer<TerminalSession> &session, std::string_view command)
{
    if (session)
        session->input(std::string(command) + "\r");
}

void TmuxRun::press(const KeyEvent &key)
{
    if (window_)
        sendKeyDown(*window_, key);
}

// The first client in a window of its own, its status line, its focus and its single pane.
Task<> TmuxRun::openFirstClient()
{
    first_ = launchClient({"new-session", "-s", "kestrune-test"}, "tmux input fixture");
    TerminalWindowController *controller = model_.terminalController();
    window_ = controller ? controller->window() : nullptr;
    require(window_ != nullptr, "Missing tmux terminal window");
    Task<bool> painted = screenContains(tmuxStatusLine);
    const bool hasStatus = co_await painted;
    canvas_ = window_ ? findCanvas(window_) : nullptr;
    if (!hasStatus || !canvas_ || !first_) {
        printLine("tmux fixture state: " + (first_ ? first_->state() : std::string()) +
                  "; output: " + std::string(kit::text::trimWhitespaceAndNewlines(engineText(first_))));
        throw kit::ProfileError("tmux did not paint its session status line");
    }
    check_(window_->isActiveWindow() && window_->focusWidget() == canvas_,
           "tmux opens with keyboard focus in the terminal");

    initialRows_ = first_->rows();
    initialColumns_ = first_->columns();
    type(first_, "printf 'MUX_%s %s\\n' LEFT \"$(stty size)\"");
    Task<bool> reported = screenContains("MUX_LEFT " + std::to_string(initialRows_ - 1) + " " +
                                         std::to_string(initialColumns_));
    const bool initialPane = co_await reported;
    require(initialPane, "tmux did not report the initial pane dimensions");
}

// The split, Unicode in the new pane and on the canvas's accessible text, the tmuxShrink, the move
// back to the left pane.
Task<> TmuxRun::splitChecks()
{
    press(tmuxPrefixKey);
    press(percentKey);
    Task<bool> split = screenContains(tmuxPaneBorder);
    const bool bordered = co_await split;
    require(bordered, "Native Control-B followed by % did not split tmux");
    type(first_, "printf 'MUX_%s %s\\n' SPLIT \"$(stty size)\"");
    Task<std::vector<int>> splitSize = paneSize("MUX_SPLIT ");
    const std::vector<int> splitPane = co_await splitSize;

    type(first_, "printf 'MUX_%s caf\xC3\xA9 \xE7\x95\x8C\\n' RIGHT");
    Task<bool> right = screenContains(tmuxRightMarker);
    const bool rendered = co_await right;
    check_(rendered, "tmux receives and renders Unicode in the new pane");

    QAccessibleInterface *accessible = canvas_ ? QAccessible::queryAccessibleInterface(canvas_) : nullptr;
    const auto accessibleValue = [&accessible] {
        return accessible ? accessible->text(QAccessible::Value).toStdString() : std::string();
    };
    Task<bool> exposed =
        waitBounded(tmuxPollWait, [&] { return containsText(accessibleValue(), tmuxRightMarker); });
    co_await exposed;
    check_(accessible && accessible->role() == QAccessible::Terminal &&
               accessible->text(QAccessible::Name) == "Terminal" &&
               containsText(accessibleValue(), tmuxRightMarker),
           "native accessibility text area exposes the Terminal label and rendered tmux output");

    Task<> resized = resizeCheck(splitPane);
    co_await resized;

    press(tmuxPrefixKey);
    press(leftArrowKey);
    type(first_, "printf 'MUX_%s\\n' LEFT_AGAIN");
    Task<bool> left = screenContains("MUX_LEFT_AGAIN");
    const bool leftSeen = co_await left;
    bool atLeftEdge = leftSeen && first_;
    if (atLeftEdge)
        for (const std::string &line : tmuxScreenLines(*first_))
            if (containsText(line, "MUX_LEFT_AGAIN")) {
                atLeftEdge = line.starts_with("MUX_LEFT_AGAIN");
                break;
            }
    check_(atLeftEdge, "native Control-B and Left Arrow return to the left pane");
}

Task<> TmuxRun::resizeCheck(const std::vector<int> &split)
{
    if (window_)
        setContentSize(*window_, contentSize(*window_) - tmuxShrink);
    Task<bool> shrunk = waitBounded(tmuxPollWait, [this] {
        return first_ && first_->rows() != initialRows_ && first_->columns() != initialColumns_;
    });
    co_await shrunk;
    const bool gridShrank = first_ && first_->rows() < initialRows_ && first_->columns() < initialColumns_;
    check_(gridShrank, "native window resize changes the Kestrune PTY grid");

    const int expectedRows = first_ ? first_->rows() - 1 : 0;
    type(first_, tmuxResizedCommand(expectedRows));
    Task<std::vector<int>> resizedSize = paneSize("MUX_RESIZED ");
    const std::vector<int> resized = co_await resizedSize;
    const bool matches = split.size() == 2 && resized.size() == 2 && resized[0] == expectedRows &&
                         resized[1] >= 1 && resized[1] < split[1];
    if (!matches)
        printLine("tmux pane dimensions: split=" + numberList(split) + ", resized=" + numberList(resized) +
                  ", expected rows=" + std::to_string(expectedRows));
    check_(matches, "tmux resizes the split pane to match the Kestrune window");
}

// The copy marker pushed into history, found by a backward search, its line copied.
Task<> TmuxRun::copyModeChecks()
{
    type(first_, "printf 'MUX_%s caf\xC3\xA9 \xE7\x95\x8C\\n' COPY; i=0; while [ \"$i\" -lt 80 ]; do printf "
                 "'history %s\\n' \"$i\"; i=$((i+1)); done; printf 'MUX_%s\\n' HISTORY_READY");
    Task<bool> history = screenContains("MUX_HISTORY_READY");
    const bool historyReady = co_await history;
    require(historyReady && first_ && !containsText(terminalScreen(*first_), tmuxCopyMarker),
            "tmux copy fixture did not place its marker in pane history");

    press(tmuxPrefixKey);
    press(openBracketKey);
    // A multiplexer accommodation: Debian 12's tmux 3.3a drops a "?" that arrives together with
    // the keys that open copy mode; 5 ms apart it takes it.
    co_await pause(20ms);
    press(questionKey);
    Task<bool> prompt = screenContains(tmuxSearchPrompt);
    const bool prompted = co_await prompt;
    require(prompted, "tmux did not open the copy-mode search prompt");

    if (first_)
        first_->input(tmuxCopyMarker);
    press(keyEvent(keyCode::returnKey));
    const auto revealed = [this] {
        const std::string screen = first_ ? terminalScreen(*first_) : std::string();
        return containsText(screen, tmuxCopyMarker) && !containsText(screen, tmuxSearchPrompt);
    };
    Task<bool> found = waitBounded(tmuxSearchWait, revealed);
    co_await found;
    require(revealed(), "tmux copy-mode search did not reveal the Unicode history line");

    press(lineSelectKey);
    press(keyEvent(keyCode::returnKey));
    type(first_, "mux_pid=$$; printf 'MUX_%s\\n' DETACH_READY");
    Task<bool> back = screenContains("MUX_DETACH_READY");
    const bool returned = co_await back;
    require(returned, "tmux did not return to the shell after copying");
    check_(bufferMatches(),
           "tmux copy mode searches pane history and saves the exact Unicode line to its private buffer");

    press(tmuxPrefixKey);
    press(detachKey);
    Task<bool> detached = clientEnded(first_);
    const bool reaped = co_await detached;
    require(reaped, "tmux detach did not exit and reap its client");
    check_(first_ && containsText(terminalScreen(*first_), "[detached"),
           "native Control-B then d detaches the tmux client");
}

// A second window attached to the same server: its panes, output, shell and buffer, then both
// shells' exit.
Task<> TmuxRun::reattachChecks()
{
    reattached_ = launchClient({"attach-session", "-t", "kestrune-test"}, "tmux reattach fixture");
    Task<bool> status = screenContains(tmuxStatusLine, reattached_);
    const bool attached = co_await status;
    bool restored = attached && reattached_ && containsText(terminalScreen(*reattached_), tmuxPaneBorder);
    if (restored) {
        Task<bool> output = screenContains("MUX_DETACH_READY", reattached_);
        restored = co_await output;
    }
    require(restored, "tmux reattach did not restore its split panes and prior output");

    type(reattached_, "if [ \"$mux_pid\" = \"$$\" ]; then printf 'MUX_%s\\n' SAME_SHELL; fi");
    Task<bool> same = screenContains("MUX_SAME_SHELL", reattached_);
    const bool sameShell = co_await same;
    check_(sameShell, "tmux reattaches to the same shell with its prior split and output");
    check_(bufferMatches(), "tmux retains its private Unicode copy buffer across detach and reattach");

    type(reattached_, "exit");
    Task<bool> closed = waitBounded(tmuxPollWait, [this] {
        return !reattached_ || !containsText(terminalScreen(*reattached_), tmuxPaneBorder);
    });
    co_await closed;
    type(reattached_, "exit");
    Task<bool> ended = clientEnded(reattached_);
    const bool exited = co_await ended;
    check_(exited, "tmux exits and Kestrune reaps the reattached PTY child");
}

Task<> TmuxRun::run()
{
    Task<> opened = openFirstClient();
    co_await opened;
    Task<> split = splitChecks();
    co_await split;
    Task<> copied = copyModeChecks();
    co_await copied;
    Task<> reattached = reattachChecks();
    co_await reattached;
}

void TmuxRun::cleanUp()
{
    if (reattached_)
        reattached_->stop();
    if (first_)
        first_->stop();
    try {
        runTmuxCommand(server_, {"kill-server"});
    } catch (const std::exception &) {
        // Whatever became of the server, the run's own result stands.
    }
}

} // namespace

Task<> tmuxInputChecks(AppModel &model, std::string binary, const Check &check)
{
    requireExecutableMultiplexer(binary);
    writePlainFile(model.dataFolder() / "tmux-test.conf", tmuxConfigurationText());
    TmuxRun run(model, check, tmuxServer(std::move(binary), model.dataFolder()));
    try {
        Task<> running = run.run();
        co_await running;
    } catch (...) {
        run.cleanUp();
        throw;
    }
    run.cleanUp();
}

} // namespace app::verification
