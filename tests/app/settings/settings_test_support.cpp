/*
 * The settings test helpers.
 */
#include "settings_test_support.h"

#include <QLayout>

namespace app_test {

namespace {

QLineEdit *firstIn(const QLayout *layout);

QLineEdit *firstUnder(QWidget *widget)
{
    if (!widget->isEnabled() || widget->isHidden())
        return nullptr;
    if (auto *field = qobject_cast<QLineEdit *>(widget))
        return field->isReadOnly() ? nullptr : field;
    if (QLineEdit *found = widget->layout() ? firstIn(widget->layout()) : nullptr)
        return found;
    return nullptr;
}

QLineEdit *firstIn(const QLayout *layout)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        QLineEdit *found = item->widget()   ? firstUnder(item->widget())
                           : item->layout() ? firstIn(item->layout())
                                            : nullptr;
        if (found)
            return found;
    }
    return nullptr;
}

} // namespace

QLineEdit *firstEditableField(const QWidget *root)
{
    return root->layout() ? firstIn(root->layout()) : nullptr;
}

bool choose(QComboBox *picker, const QString &text)
{
    const int index = picker->findText(text);
    if (index < 0)
        return false;
    picker->setCurrentIndex(index);
    return true;
}

} // namespace app_test
