/*
 * The composition scenarios' marked text (marked_text.h).
 */
#include "app/verification/core/marked_text.h"

#include "app/canvas/terminal_canvas.h"

#include <QCoreApplication>
#include <QInputMethodEvent>

namespace app::verification {

namespace {

constexpr int selectedLocation = 2;
constexpr int selectedLength = 1;

} // namespace

QString sampleMarkedText() { return QString::fromUtf8("\u65E5\u672C\u8A9E e\u0301 \U0001F600"); }

void sendMarkedText(TerminalCanvas &canvas, const QString &marked)
{
    sendMarkedText(canvas, marked, selectedLocation, selectedLength);
}

void sendMarkedText(TerminalCanvas &canvas, const QString &marked, int location, int length)
{
    QInputMethodEvent composing(
        marked, {QInputMethodEvent::Attribute(QInputMethodEvent::Selection, location, length)});
    QCoreApplication::sendEvent(&canvas, &composing);
}

} // namespace app::verification
