/*
 * TerminalSession's life: construction with option staging into the engine, resize, copy,
 * reset, stop with the delayed kill (PtyChild), restart failures and teardown. Launching is in
 * session_launch.cpp, input and output flushing in session_input.cpp, the tick in
 * session_tick.cpp.
 */
#include "app/session/terminal_session.h"

#include "app/session/input_limits.h"

#include <tidewell/kx.h>

#include <QTimer>

#include <algorithm>
#include <csignal>

namespace app {

namespace {

void mustStage(int accepted)
{
    // Options reach the engine validated; a refusal is a broken invariant.
    if (accepted != 1)
        qFatal("the engine refused a validated terminal option");
}

} // namespace

TerminalSession::TerminalSession(kit::TerminalOptions options, QObject *parent)
    : QObject(parent), options_(std::move(options))
{
    int columns = 80;
    int rows = 24;
    if (options_.initialDimensions) {
        columns = int(options_.initialDimensions->columns());
        rows = int(options_.initialDimensions->rows());
    }
    engine_ = kx_terminal_new(columns, rows);
    screen_ = std::make_unique<TerminalScreenView>(engine_, columns, rows);
    stageOptions(options_, true);
    connect(&pending_, &PtyWriteQueue::writable, this, &TerminalSession::flush);
    timer_ = new QTimer(this);
    timer_->setInterval(tickIntervalMilliseconds);
    connect(timer_, &QTimer::timeout, this, &TerminalSession::tick);
    timer_->start();
}

TerminalSession::~TerminalSession()
{
    timer_->stop();
    closeDescriptor();
    // PtyChild's destructor hangs up a recorded child and hands it to the reaper.
    kx_terminal_free(engine_);
    engine_ = nullptr;
}

void TerminalSession::stageOptions(const kit::TerminalOptions &options, bool reset)
{
    for (kit::TerminalFlag flag : kit::allCases<kit::TerminalFlag>())
        mustStage(kx_terminal_set_option(engine_, std::string(kit::rawValue(flag)).c_str(),
                                         options.flag(flag) ? 1 : 0));
    for (kit::TerminalValue value : kit::allCases<kit::TerminalValue>())
        mustStage(kx_terminal_set_option(engine_, std::string(kit::rawValue(value)).c_str(),
                                         int(options.value(value))));
    for (int code = 0; code < 128; ++code)
        mustStage(kx_terminal_set_word_class(engine_, code, int(options.wordClass(code))));
    for (int index = 0; index < 22; ++index)
        mustStage(kx_terminal_set_colour(engine_, index, options.colour(index)));
    mustStage(kx_terminal_set_string(engine_, "line_codepage", options.remoteEncoding.c_str()));
    mustStage(kx_terminal_set_string(engine_, "answerback", options.answerback.c_str()));
    mustStage(kx_terminal_set_string(engine_, "wintitle", options.windowTitle.c_str()));
    kx_terminal_apply_options(engine_, reset ? 1 : 0);
}

void TerminalSession::resize(int columns, int rows)
{
    if (!screen_->resize(columns, rows))
        return;
    child_.resize(screen_->columns(), screen_->rows());
    screen_->announce();
}

std::string TerminalSession::copy(bool all) const { return screen_->copy(all); }

bool TerminalSession::resetTerminal()
{
    if (!pending_.empty() || kx_terminal_pending_output(engine_) > 0 ||
        kx_terminal_has_pending_paste(engine_) != 0) {
        rejectInput(refusalSentence(InputRefusal::resetWhileQueued));
        return false;
    }
    clearInputError();
    kx_terminal_reset(engine_);
    appendEvent("Terminal emulation reset");
    screen_->announce();
    return true;
}

void TerminalSession::stop()
{
    nativeRequests_.resetForStop();
    kx_terminal_finish_input(engine_);
    kx_terminal_close_log(engine_);
    refreshLoggingError();
    if (child_.pid() < 1)
        return;
    requestedDisconnect_ = true;
    appendEvent("Disconnect requested");
    nativeRequests_.closeChannel();
    child_.hangUp();
    closeDescriptor();
    eof_ = true;
    pending_.clear();
    kx_terminal_discard_input(engine_);
    setState("Disconnecting\u2026");
    setRunning(false);
}

bool TerminalSession::reapEndedChild()
{
    if (const std::optional<int> status = child_.poll())
        exitStatus_ = status;
    return child_.pid() < 1;
}

void TerminalSession::killChild()
{
    if (child_.pid() < 1)
        return;
    child_.killAndReap();
    exitStatus_ = 128 + SIGKILL;
}

void TerminalSession::reportRestartFailure(const std::string &message)
{
    const std::string text = "Restart failed: " + message;
    setState(text);
    appendEvent(text);
}

void TerminalSession::refreshLoggingError()
{
    std::string text = kx_terminal_log_error(engine_);
    if (text.empty() || text == loggingError_)
        return;
    appendEvent("Logging error: " + text);
    publish(*this, loggingError_, std::optional<std::string>(std::move(text)),
            &TerminalSession::loggingErrorChanged);
}

void TerminalSession::closeDescriptor()
{
    pending_.setDescriptor(-1);
    pasteNeedsClosing_ = false;
    pasteHasWrittenBytes_ = false;
    child_.closeDescriptors();
}

void TerminalSession::appendEvent(std::string_view message)
{
    eventLog_.append(message, std::chrono::system_clock::now());
    emit eventLogChanged();
}

} // namespace app
