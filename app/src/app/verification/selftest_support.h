/*
 * What the default self-test's steps share: pauses that never fail, the two line endings a
 * marker may be printed with, a session's whole text through the engine, and a terminal
 * window's content (the area below its own menu bar) measured and sized.
 */
#pragma once

#include "app/tasks/task.h"

#include <QSize>

#include <chrono>
#include <string>
#include <string_view>

class QWidget;

namespace app {

class TerminalSession;

namespace verification {

// A sleep on the monotonic clock; an early end counts as a completed pause.
Task<> pause(std::chrono::milliseconds duration);

// `text` holds `marker` followed by CR LF, or by LF alone.
bool containsLine(std::string_view text, std::string_view marker);

// Scrollback and screen, read from the engine itself.
std::string engineText(const TerminalSession &session);

QSize contentSize(const QWidget &window);
// Resizes the window so its content gets this size.
void setContentSize(QWidget &window, QSize size);

} // namespace verification
} // namespace app
