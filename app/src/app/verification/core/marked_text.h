/*
 * The marked text the composition scenarios put on a terminal canvas, and the way they put it
 * there: as an input method does, with one QInputMethodEvent that carries the whole uncommitted
 * text and its selection and replaces nothing.
 */
#pragma once

#include <QString>

namespace app {

class TerminalCanvas;

namespace verification {

// "日本語 é 😀": three ideographs, a space, e with a combining acute accent, a space, an emoji.
QString sampleMarkedText();

// `marked` as the canvas's marked text, selected from UTF-16 unit 2 for one unit.
void sendMarkedText(TerminalCanvas &canvas, const QString &marked);
// The same with the selection at `location` for `length` units; empty text ends the
// composition with nothing committed.
void sendMarkedText(TerminalCanvas &canvas, const QString &marked, int location, int length);

} // namespace verification
} // namespace app
