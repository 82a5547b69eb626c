/*
 * Settings test helpers: a held binding that counts its writes, and finding controls the way a
 * person or an assistive tool does, by accessible name, by shown text or as the first editable
 * text field of a view in layout order.
 */
#pragma once

#include "app/settings/binding.h"

#include <QComboBox>
#include <QLineEdit>
#include <QString>
#include <QWidget>

namespace app_test {

// A value of its own behind a binding, with the number of writes it received.
template <typename T>
struct Counted {
    T value;
    int writes = 0;
    app::Binding<T> binding()
    {
        return {[this] { return value; }, [this](const T &v) { value = v, ++writes; }};
    }
};

// The descendant of `root` of type W whose accessible name is `name`, or null.
template <typename W>
W *named(const QWidget *root, const QString &name)
{
    for (W *widget : root->findChildren<W *>())
        if (widget->accessibleName() == name)
            return widget;
    return nullptr;
}

// The descendant of `root` of type W showing `text` (a check box, button or label), or null.
template <typename W>
W *withText(const QWidget *root, const QString &text)
{
    for (W *widget : root->findChildren<W *>())
        if (widget->text() == text)
            return widget;
    return nullptr;
}

// Depth first, children in layout order: the first enabled, editable, shown-or-showable
// QLineEdit under `root`.
QLineEdit *firstEditableField(const QWidget *root);

// Chooses the entry with text `text` as a user would; false when there is none.
bool choose(QComboBox *picker, const QString &text);

} // namespace app_test
