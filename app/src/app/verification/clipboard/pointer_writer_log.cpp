/*
 * The pointer suites' recorder and focus changes (pointer_writer_log.h).
 */
#include "app/verification/clipboard/pointer_writer_log.h"

#include "app/canvas/terminal_canvas.h"

#include <QCoreApplication>
#include <QFocusEvent>

namespace app::verification {

std::shared_ptr<PointerLog> recordPointerWrites(TerminalCanvas &canvas)
{
    auto log = std::make_shared<PointerLog>();
    canvas.pointerVisibilityWriter = [log](bool hidden) { log->push_back(hidden); };
    return log;
}

bool lastWriteWas(const PointerLog &log, bool hidden) { return !log.empty() && log.back() == hidden; }

namespace {

void sendFocusEvent(QWidget &widget, QEvent::Type type)
{
    QFocusEvent event(type, Qt::OtherFocusReason);
    QCoreApplication::sendEvent(&widget, &event);
}

} // namespace

void sendFocusOut(QWidget &widget) { sendFocusEvent(widget, QEvent::FocusOut); }

void sendFocusIn(QWidget &widget) { sendFocusEvent(widget, QEvent::FocusIn); }

} // namespace app::verification
