/*
 * The text padding checks of the "text-padding" self-test (textPaddingSelftest in
 * core/suite_entries.h), with the pixel test they judge the drawn grid by.
 */
#pragma once

#include "app/tasks/task.h"
#include "app/verification/core/check.h"

#include <QImage>

namespace app {

class AppModel;
class TerminalCanvas;

namespace verification {

// The canvas drawn now into an image at its device pixel ratio, rows top-down.
QImage canvasBitmap(TerminalCanvas &canvas);
// Red above 0.5, green and blue below 0.3; a pixel outside the image is not red.
bool isRedPixel(const QImage &image, int x, int y);

// A Local Terminal of the "Padded fixture" (sunken edge, 16 pt padding, 80 x 24, left scrollbar)
// on the 2x display: Save and Load, its opening size against the kernel's PTY, the red first
// cell drawn at the padded origin and selected by a double click, then live Cancel, zero
// padding with and without the edge, a refused 33 pt and an exact 68 x 20 grid at 32 pt.
Task<> textPaddingChecks(AppModel &model, const Check &check);

} // namespace verification
} // namespace app
