/*
 * What the "mouse-target-extras" suite looks for in the configuration window: the Copy page's
 * Insert name field by the name it shows.
 */
#pragma once

class QLineEdit;
class QWidget;

namespace app::verification {

// The first text field, depth first with each widget before its children, whose text is exactly
// "Insert notes"; none without one, or without a root.
QLineEdit *findInsert(QWidget *root);

} // namespace app::verification
