/*
 * A verification sheet given the keyboard the way a person gives it (the application active,
 * the sheet key and front) and answered from it with one synthetic key.
 */
#pragma once

#include "app/tasks/task.h"

#include <QPointer>

class QPushButton;

namespace app {
class PromptSheet;
}

namespace app::verification {

// The sheet is the active window of an active application.
bool sheetHasFocus(const QPointer<PromptSheet> &sheet);

// The sheet made key and front, at most 100 polls 20 ms apart until it is the active window,
// then half a second to settle; answers sheetHasFocus as it then is.
Task<bool> focusSheet(QPointer<PromptSheet> sheet);

// One key-down of a table key (synthetic_input.h) to the sheet; nothing when it is gone.
void pressSheetKey(const QPointer<PromptSheet> &sheet, int keyCode);

// The sheet's default button, or none.
QPushButton *defaultSheetButton(const PromptSheet &sheet);

} // namespace app::verification
