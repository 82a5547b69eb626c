/*
 * Layouts placed anew (layouts_anew.h).
 */
#include "app/ui/layouts_anew.h"

#include <QLayout>
#include <QWidget>

namespace app {

void activateLayoutsAnew(QWidget &widget)
{
    if (QLayout *layout = widget.layout()) {
        layout->invalidate();
        layout->activate();
    }
    for (QObject *child : widget.children())
        if (auto *childWidget = qobject_cast<QWidget *>(child); childWidget && !childWidget->isWindow())
            activateLayoutsAnew(*childWidget);
}

} // namespace app
