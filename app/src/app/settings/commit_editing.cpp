/*
 * Finishing the focused field's edit before the configuration window's default action.
 */
#include "app/settings/commit_editing.h"

#include <QApplication>
#include <QLineEdit>

namespace app {

void commitFocusedEditor(const QWidget *root)
{
    auto *field = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    if (field && root->isAncestorOf(field))
        emit field->editingFinished();
}

} // namespace app
