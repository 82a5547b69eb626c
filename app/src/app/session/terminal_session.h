/*
 * TerminalSession: one engine terminal, at most one child on a pseudo-terminal (PtyChild) and
 * the pending bytes for it (PtyWriteQueue), on the main thread. A 1/60 s timer runs its tick.
 * Input goes through the engine's output queue, then the pending queue, then the master; the
 * session bounds both stages (InputLimits) and publishes refusals as inputError. A helper's
 * event channel, when the launch made one, is NativeHelperRequests'.
 */
#pragma once

#include "app/session/application_window_requests.h"
#include "app/session/held_output.h"
#include "app/session/launch_environment.h"
#include "app/session/named_clipboards.h"
#include "app/session/native_helper_requests.h"
#include "app/session/pty_child.h"
#include "app/session/pty_write_queue.h"
#include "app/session/system_clipboard.h"
#include "app/session/terminal_screen_view.h"
#include "app/ui/published.h"

#include "kit/records/logging_options.h"
#include "kit/channel/session_event_log.h"
#include "kit/records/terminal_options.h"

#include <tidewell/kx.h>

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/ioctl.h>
#include <utility>
#include <vector>

class QTimer;

namespace app {

class TerminalSession : public QObject {
    Q_OBJECT

public:
    static constexpr int tickIntervalMilliseconds = 16;

    explicit TerminalSession(kit::TerminalOptions options, QObject *parent = nullptr);
    // Stops the timer, closes the descriptors, hangs up a child still recorded and reaps it in
    // the background, frees the engine terminal. Calls no callback, publishes nothing.
    ~TerminalSession() override;

    TerminalSession(const TerminalSession &) = delete;
    TerminalSession &operator=(const TerminalSession &) = delete;

    // Published state; each change signal follows the change.
    const kit::TerminalOptions &options() const { return options_; }
    const kit::SessionEventLog &eventLog() const { return eventLog_; }
    const std::string &state() const { return state_; }
    bool isRunning() const { return isRunning_; }
    const std::string &title() const { return title_; }
    const std::optional<std::string> &inputError() const { return inputError_; }
    // The session-log settings in force, and the engine's last log error once published.
    const kit::LoggingOptions &loggingOptions() const { return loggingOptions_; }
    const std::optional<std::string> &loggingError() const { return loggingError_; }

    // The screen its views read and move; its signal announces every change to show.
    TerminalScreenView &screen() const { return *screen_; }
    std::uint64_t revision() const { return screen_->revision(); }
    int columns() const { return screen_->columns(); }
    int rows() const { return screen_->rows(); }
    bool hasChildProcess() const { return child_.pid() > 0 || exitStatus_.has_value(); }
    pid_t processID() const { return child_.pid(); }
    // The child's status from its exit until the session has finished ending.
    const std::optional<int> &exitStatus() const { return exitStatus_; }
    // The pseudo-terminal's master and the retained slave; -1 once closed.
    int descriptor() const { return child_.master(); }
    int slaveGuard() const { return child_.slave(); }
    std::size_t pendingByteCount() const { return pending_.size(); }
    // Everything admitted and not yet written: the pending bytes and the engine's queue.
    std::size_t queuedInputBytes() const;
    // The engine's own part of it: a paste not yet taken whole, and output not yet moved out.
    bool hasQueuedPaste() const;
    // Whether the child has asked for bracketed paste.
    bool pasteIsBracketed() const;
    std::size_t engineOutputBytes() const;
    bool waitingForWritable() const { return pending_.waitingForWritable(); }

    // Raised by the tick on each bell while the options bounce the taskbar entry.
    std::uint64_t bellAttentionGeneration() const { return bellAttentionGeneration_; }
    // The helper's requests, the prompts they show and the rekey and Break commands.
    NativeHelperRequests &nativeRequests() { return nativeRequests_; }
    const NativeHelperRequests &nativeRequests() const { return nativeRequests_; }
    const std::optional<std::string> &sshServerIdentity() const { return sshServerIdentity_; }
    // The pseudo-terminal's size right after a self-verification launch.
    const std::optional<winsize> &verificationInitialPTYSize() const { return verificationInitialPTYSize_; }

    std::function<void(int)> onExit;
    // The exit status, and whether the session was stopped or the user cancelled an SSH prompt.
    std::function<void(int, bool)> onCompletion;
    // Installed by the window controller; called only while remote resizing is allowed.
    std::function<void(TerminalSession &, const ApplicationResizeRequest &)> onResizeRequest;
    std::function<void(TerminalSession &, int x, int y)> onMoveRequest;
    std::function<std::optional<std::pair<int, int>>(TerminalSession &, ApplicationGeometryQuery)>
        windowGeometry;
    // The system clipboard unless replaced; verification runs catch what the session copies.
    std::function<std::optional<std::string>()> clipboardReader = readSystemClipboard;
    std::function<void(const std::string &)> clipboardWriter = writeSystemClipboard;
    // The named clipboards that pastes read and copies fill; the process-wide bank unless
    // replaced.
    NamedClipboards *namedClipboards = &NamedClipboards::shared();
    // At the end of every tick: bytes read, seconds taken, bytes pending for the child.
    std::function<void(std::size_t, double, std::size_t)> tickProbe;

    // The engine terminal itself, for tests that look below the screen view.
    kx_terminal *engine() const { return engine_; }

    // Starts the request's program on a new pseudo-terminal with the environment built from
    // `environment` (launch_environment.h), and an event channel when the helper interface
    // wants one. Throws kit::ProfileError with the sentence for the user, or the platform's
    // error when the storage folder cannot be made; the session is then unchanged.
    void launch(const LaunchRequest &request, Environment environment = processEnvironment());
    // The launch's own checks of its request, for callers that must know before they do
    // anything lasting (such as opening the session log): the program is an executable file
    // and the helper storage folder is ready. Throws as launch() does.
    static void checkLaunchable(const LaunchRequest &request);

    void resize(int columns, int rows);
    // The selection's text, or with all the whole scrollback and screen.
    std::string copy(bool all) const;
    bool resetTerminal();
    // Hangs up the child, drops everything queued for it and kills it 1 s later if it is
    // still there; without a child only the input and the log are finished.
    void stop();
    void reportRestartFailure(const std::string &message);
    // True once no child is left, reaping one that has ended: for quitting, after stop(), and
    // for a helper whose prompt went with its channel.
    bool reapEndedChild();
    // For quitting: kills a child that is still there and waits for it.
    void killChild();

    // Live changes; each throws kit::ProfileError with the sentence to show (or the
    // validation's own error) and then changes nothing. Only a running session takes them,
    // except the log started before launch. `ask` is the existing-log question, called from
    // inside the engine: 0 cancel, 1 append, 2 overwrite.
    void reconfigure(const kit::TerminalOptions &options);
    void configureLogging(const kit::LoggingOptions &logging, const std::string &host, int port,
                          kx_log_question_fn ask);
    void reconfigureLogging(const kit::LoggingOptions &logging, kx_log_question_fn ask);

    // Appends a fixed sample of six connection events, one published change each, so the
    // event-log window can be shown without a connection (event_log_preview.cpp). Starts
    // nothing and leaves the terminal and the state alone.
    void eventLogPreview();

    // Shown as if the child had written it; nothing is sent.
    void feed(std::string_view bytes);
    // One entry in the event log, dated now.
    void appendEvent(std::string_view message);
    // Typed text; a lone Control-C first discards everything queued.
    void input(std::string_view utf8);
    // Typed text admitted as input() admits it but left in the engine's queue, for the next tick
    // to move toward the child; and that queue with its pending paste emptied, nothing else.
    void stageTypedInput(std::string_view utf8);
    void discardEngineInput();
    // Only Shift, Control and Alt (the Option key) are passed on.
    void specialKey(int key, Qt::KeyboardModifiers modifiers);
    // The bytes (at most 32) that the key queues as specialKey does, for a session without a
    // child; a launched session answers nothing and sends nothing, so that typed keys still go
    // to its child alone.
    std::string specialKeyBytes(int key, Qt::KeyboardModifiers modifiers);
    // False when the keypad mode has no sequence for the character: the caller types it.
    bool numericKeypad(int character, Qt::KeyboardModifiers modifiers);
    void paste(std::string_view utf8);
    // A mouse event at a cell, with the engine's action and button numbers; a selection it
    // finishes goes to clipboardWriter when the options copy automatically.
    void mouse(int action, int button, int column, int row, Qt::KeyboardModifiers modifiers);
    // Whether mouse events now go to the remote program; Shift keeps them local when the
    // options let it override the program.
    bool reportsMouse(Qt::KeyboardModifiers modifiers) const;

    // Pastes while running, through paste(): from the clipboard the options give the mouse's
    // paste button, from the terminal's own last selection, or from a named clipboard.
    void pasteFromMouseClipboard();
    void pasteFromSelectionClipboard();
    void pasteFromNamedClipboard(const std::string &name);
    // Stores the terminal's own last selection under the name.
    void copyToNamedClipboard(const std::string &name);

    // The tick's work; the timer calls it. Exposed so tests can run it without waiting.
    void tick();

    // True while some session is inside an engine call that may ask the existing-log
    // question; every tick returns at once meanwhile, so the engine is never re-entered.
    static bool engineBusyAsking() { return sessionsAsking_ > 0; }

signals:
    void optionsChanged();
    void eventLogChanged();
    void stateChanged();
    void isRunningChanged();
    void titleChanged();
    void bellAttentionGenerationChanged();
    void inputErrorChanged();
    void loggingOptionsChanged();
    void loggingErrorChanged();

private:
    void stageOptions(const kit::TerminalOptions &options, bool reset);
    void setState(std::string text)
    {
        publish(*this, state_, std::move(text), &TerminalSession::stateChanged);
    }
    void setRunning(bool running) { publish(*this, isRunning_, running, &TerminalSession::isRunningChanged); }
    void setTitle(std::string text)
    {
        publish(*this, title_, std::move(text), &TerminalSession::titleChanged);
    }
    void clearInputError();
    // Publishes and logs a new engine log error; never clears the published one.
    void refreshLoggingError();
    void rejectInput(std::string_view message);
    bool canQueue(std::size_t count);
    void closeDescriptor();
    void discardQueuedInput();
    void drainEngine();
    void takeAutocopy();
    // The terminal's own last selection, repaired UTF-8; nothing (with the refusal published)
    // when it is larger than a paste may be.
    std::optional<std::string> localSelection();
    void flush();
    struct ChildOutput {
        std::size_t bytes = 0;
        bool firstReadHadData = false;
    };
    ChildOutput readChild();
    void serveWindowRequests();
    void takeBell();
    void takeRemoteTitle();
    bool finishIfEnded(bool activity, bool reaped);

    static inline int sessionsAsking_ = 0;

    kx_terminal *engine_ = nullptr;
    kit::TerminalOptions options_;
    kit::SessionEventLog eventLog_;
    std::string state_ = "Ready";
    bool isRunning_ = false;
    std::string title_ = "Terminal";
    std::optional<std::string> inputError_;
    kit::LoggingOptions loggingOptions_;
    std::string loggingHost_ = "localhost";
    int loggingPort_ = 0;
    std::optional<std::string> loggingError_;
    std::unique_ptr<TerminalScreenView> screen_;
    PtyChild child_{this};
    PtyWriteQueue pending_{this};
    QTimer *timer_ = nullptr;
    bool pasteNeedsClosing_ = false;
    bool pasteHasWrittenBytes_ = false;
    bool eof_ = false;
    std::optional<int> exitStatus_;
    bool requestedDisconnect_ = false;
    std::uint64_t bellAttentionGeneration_ = 0;
    std::string lastRemoteTitle_;
    HeldOutput heldOutput_;
    std::optional<std::string> sshServerIdentity_;
    std::optional<winsize> verificationInitialPTYSize_;
    NativeHelperRequests nativeRequests_{{[this](std::string_view line) { appendEvent(line); },
                                          [this] { stop(); }, [this] { return isRunning_; },
                                          [this] { return reapEndedChild(); }},
                                         NativeHelperRequests::Clock::now};
};

} // namespace app
