/*
 * What a TerminalSession sends its child: typed text with the Control-C rule, keys, mouse
 * events, pastes (one at a time, at most 4 MiB), admission to the 8 MiB input queue, moving the
 * engine's queued output into the pending queue and flushing that to the master; and the bytes a
 * key gives in a session without a child, for the checks that never launch one.
 */
#include "app/session/input_limits.h"
#include "app/session/terminal_session.h"

#include <tidewell/kx.h>

#include <cstring>

namespace app {

namespace {

constexpr std::string_view controlC = "\x03";
constexpr std::string_view pasteEnd = "\x1b[201~";
constexpr std::size_t keyBytesLimit = 32;

// The three modifiers the engine takes, as its 0/1 arguments.
struct KeyFlags {
    explicit KeyFlags(Qt::KeyboardModifiers modifiers)
        : shift(modifiers.testFlag(Qt::ShiftModifier) ? 1 : 0),
          control(modifiers.testFlag(Qt::ControlModifier) ? 1 : 0),
          option(modifiers.testFlag(Qt::AltModifier) ? 1 : 0)
    {
    }
    int shift, control, option;
};

} // namespace

void TerminalSession::rejectInput(std::string_view message)
{
    if (inputError_ && *inputError_ == message)
        return;
    inputError_ = std::string(message);
    emit inputErrorChanged();
    appendEvent(message);
}

// Set and cleared in place: a disengaged optional is never copied or compared.
void TerminalSession::clearInputError()
{
    if (!inputError_)
        return;
    inputError_.reset();
    emit inputErrorChanged();
}

std::size_t TerminalSession::queuedInputBytes() const
{
    return pending_.size() + kx_terminal_pending_output(engine_);
}

bool TerminalSession::hasQueuedPaste() const { return kx_terminal_has_pending_paste(engine_) != 0; }

bool TerminalSession::pasteIsBracketed() const { return kx_terminal_paste_is_bracketed(engine_) != 0; }

std::size_t TerminalSession::engineOutputBytes() const { return kx_terminal_pending_output(engine_); }

bool TerminalSession::canQueue(std::size_t count)
{
    if (!InputLimits::fitsInputQueue(pending_.size(), kx_terminal_pending_output(engine_), count)) {
        rejectInput(refusalSentence(InputRefusal::queueFull));
        return false;
    }
    clearInputError();
    return true;
}

void TerminalSession::discardQueuedInput()
{
    const bool pasteOpenOnWire = pasteNeedsClosing_ && pasteHasWrittenBytes_;
    const bool anythingQueued = !pending_.empty() || kx_terminal_pending_output(engine_) > 0 ||
                                kx_terminal_has_pending_paste(engine_) != 0;
    pending_.clear();
    kx_terminal_discard_input(engine_);
    pasteNeedsClosing_ = false;
    pasteHasWrittenBytes_ = false;
    // The kernel holds several KiB the child has not read; they go with the rest of the paste.
    // Not so once a bracketed paste is open on the wire: its unread opening bracket would go
    // too, and the child would see a close it never saw opened.
    if (pasteOpenOnWire)
        kx_terminal_input(engine_, pasteEnd.data(), pasteEnd.size());
    else if (anythingQueued)
        child_.discardUnreadInput();
}

void TerminalSession::input(std::string_view utf8)
{
    if (utf8 == controlC)
        discardQueuedInput();
    if (!canQueue(utf8.size()))
        return;
    kx_terminal_input(engine_, utf8.data(), utf8.size());
    drainEngine();
    screen_->announce();
}

void TerminalSession::stageTypedInput(std::string_view utf8)
{
    if (canQueue(utf8.size()))
        kx_terminal_input(engine_, utf8.data(), utf8.size());
}

void TerminalSession::discardEngineInput() { kx_terminal_discard_input(engine_); }

void TerminalSession::specialKey(int key, Qt::KeyboardModifiers modifiers)
{
    if (!canQueue(InputLimits::keyReserve))
        return;
    const KeyFlags flags(modifiers);
    kx_terminal_key(engine_, key, flags.shift, flags.control, flags.option);
    drainEngine();
    screen_->announce();
}

std::string TerminalSession::specialKeyBytes(int key, Qt::KeyboardModifiers modifiers)
{
    if (hasChildProcess())
        return {};
    drainEngine(); // what was queued before the key is not its answer
    if (!canQueue(InputLimits::keyReserve))
        return {};
    const KeyFlags flags(modifiers);
    kx_terminal_key(engine_, key, flags.shift, flags.control, flags.option);
    char bytes[keyBytesLimit];
    const std::size_t taken = kx_terminal_take_output(engine_, bytes, sizeof bytes);
    drainEngine();
    return std::string(bytes, taken);
}

bool TerminalSession::numericKeypad(int character, Qt::KeyboardModifiers modifiers)
{
    if (!canQueue(InputLimits::keyReserve))
        return true;
    const KeyFlags flags(modifiers);
    if (kx_terminal_keypad_key(engine_, character, flags.shift, flags.control, flags.option) != 1)
        return false;
    drainEngine();
    screen_->announce();
    return true;
}

void TerminalSession::paste(std::string_view utf8)
{
    if (!InputLimits::pasteFits(utf8.size())) {
        rejectInput(refusalSentence(InputRefusal::pasteTooLarge));
        return;
    }
    if (!pending_.empty() || kx_terminal_pending_output(engine_) != 0 ||
        kx_terminal_has_pending_paste(engine_) != 0) {
        rejectInput(refusalSentence(InputRefusal::previousInputQueued));
        return;
    }
    if (!canQueue(utf8.size()))
        return;
    pasteNeedsClosing_ = !utf8.empty() && kx_terminal_paste_is_bracketed(engine_) != 0;
    pasteHasWrittenBytes_ = false;
    kx_terminal_paste_utf8(engine_, utf8.data(), utf8.size());
    drainEngine();
    screen_->announce();
}

void TerminalSession::mouse(int action, int button, int column, int row, Qt::KeyboardModifiers modifiers)
{
    // No admission test: an overflow the reports cause is caught by drainEngine.
    const KeyFlags flags(modifiers);
    kx_terminal_mouse_button(engine_, action, button, column, row, flags.shift, flags.option, flags.control);
    takeAutocopy();
    drainEngine();
    screen_->announce();
}

bool TerminalSession::reportsMouse(Qt::KeyboardModifiers modifiers) const
{
    if (kx_terminal_mouse_mode(engine_) < 1)
        return false;
    return !(modifiers.testFlag(Qt::ShiftModifier) && options_.flag(kit::TerminalFlag::mouse_override));
}

void TerminalSession::takeAutocopy()
{
    if (const char *copied = kx_terminal_take_autocopy(engine_); copied && clipboardWriter)
        clipboardWriter(copied);
}

void TerminalSession::feed(std::string_view bytes)
{
    kx_terminal_feed(engine_, bytes.data(), bytes.size());
    screen_->announce();
}

void TerminalSession::drainEngine()
{
    if (kx_terminal_output_overflow(engine_) != 0) {
        rejectInput(refusalSentence(InputRefusal::repliesOverflowed));
        stop();
        kx_terminal_discard_input(engine_);
        return;
    }
    const bool hasTerminal = pending_.descriptor() >= 0;
    char buffer[InputLimits::drainChunk];
    for (int take = 0; take < InputLimits::drainTakes; ++take) {
        const std::size_t chunk =
            hasTerminal ? std::min(InputLimits::drainChunk, pending_.room()) : sizeof buffer;
        if (chunk < 1)
            break;
        const std::size_t n = kx_terminal_take_output(engine_, buffer, chunk);
        if (n == 0)
            break;
        if (hasTerminal)
            pending_.append(std::string_view(buffer, n));
    }
    flush();
}

void TerminalSession::flush()
{
    if (pending_.descriptor() < 0)
        return;
    const PtyWriteQueue::FlushResult result = pending_.flush();
    if (result.written > 0 && pasteNeedsClosing_)
        pasteHasWrittenBytes_ = true;
    if (result.error != 0) {
        rejectInput(std::string("Unable to send input: ") + std::strerror(result.error) + ".");
        stop();
        return;
    }
    if (pending_.empty() && kx_terminal_pending_output(engine_) == 0 &&
        kx_terminal_has_pending_paste(engine_) == 0) {
        pasteNeedsClosing_ = false;
        pasteHasWrittenBytes_ = false;
    }
}

} // namespace app
