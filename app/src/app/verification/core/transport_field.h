/*
 * typeTransportField: typing into one line edit of a window as a person does. The window is made
 * active and the field focused with its whole text selected, so the first key replaces it; then
 * one key press per user-perceived character goes through the window-system entry, where the
 * line edit, its page's commit on editing finished and the model take them as typed keys.
 * Also the lookup of a field by the text it shows.
 */
#pragma once

#include "app/tasks/task.h"
#include "app/verification/core/synthetic_input.h"

#include <QString>

#include <optional>
#include <string_view>
#include <vector>

class QLineEdit;
class QWidget;

namespace app::verification {

// The presses for `text`: one per grapheme, U+007F as the Delete key, an empty text as one
// Delete that clears the selection; then Tab when `commit` is set.
std::vector<KeyEvent> transportFieldKeys(const QString &text, bool commit);

// Throws kit::ProfileError "Native transport field is not focused", having sent nothing, when
// the window is not active, the application is not, or the field has no focus after 0.1 s.
Task<> typeTransportField(const QString &text, QLineEdit &field, QWidget &window, bool commit);

// The window's first editable line edit in view-tree order, the first showing `text` when one
// is given; gathered afresh, since a page change replaces the fields. ProfileError `missing`
// when there is none.
QLineEdit &editableField(QWidget &window, const std::optional<QString> &text, std::string_view missing);

// typeTransportField into editableField(window, shown, missing); the values are kept in the
// task, so a caller may hold it before awaiting it.
Task<> typeIntoField(QWidget &window, std::optional<QString> shown, std::string missing, QString text,
                     bool commit);

} // namespace app::verification
