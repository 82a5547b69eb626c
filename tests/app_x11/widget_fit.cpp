/*
 * The cut-off rule of widget_fit.h: what a widget needs, by its kind, against its size; and the
 * walk over a window's content.
 */
#include "widget_fit.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QToolButton>

namespace app_test {

namespace {

// What `widget` needs to show its text whole, or nothing for a widget this check leaves alone: a
// widget that ignores its size hint fits its text itself (the window's title bar elides), a
// wrapping label flows, and a push or tool button is measured by its text and frame, as the style's
// minimum button width is no cut-off (the Session panel's buttons are narrower on purpose, and
// the category tree's disclosure buttons show no text).
std::optional<QSize> needs(const QWidget *widget)
{
    if (widget->sizePolicy().horizontalPolicy() == QSizePolicy::Ignored)
        return std::nullopt;
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return label->wordWrap() || label->text().isEmpty() ? std::nullopt
                                                            : std::optional(widget->minimumSizeHint());
    if (qobject_cast<const QPushButton *>(widget) || qobject_cast<const QToolButton *>(widget)) {
        const QString text = static_cast<const QAbstractButton *>(widget)->text();
        if (text.isEmpty())
            return std::nullopt;
        const int frame = widget->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, widget);
        return widget->fontMetrics().size(Qt::TextShowMnemonic, text) + QSize(2 * frame, 0);
    }
    if (const auto *picker = qobject_cast<const QComboBox *>(widget)) {
        // The shown choice whole in the picker's text field.
        QStyleOptionComboBox option;
        option.initFrom(picker);
        option.editable = picker->isEditable();
        const QRect field = picker->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                            QStyle::SC_ComboBoxEditField, picker);
        const int text = picker->fontMetrics().horizontalAdvance(picker->currentText());
        return picker->minimumSizeHint().expandedTo(QSize(picker->width() - field.width() + text, 0));
    }
    if (qobject_cast<const QGroupBox *>(widget) || qobject_cast<const QAbstractButton *>(widget) ||
        qobject_cast<const QAbstractSpinBox *>(widget) || qobject_cast<const QLineEdit *>(widget))
        return widget->minimumSizeHint();
    return std::nullopt;
}

} // namespace

std::optional<std::string> cutOff(const QWidget *widget)
{
    const std::optional<QSize> needed = needs(widget);
    if (!needed || (widget->width() >= needed->width() && widget->height() >= needed->height()))
        return std::nullopt;
    QString text = widget->accessibleName();
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        text = label->text();
    else if (const auto *box = qobject_cast<const QGroupBox *>(widget))
        text = box->title();
    else if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        text = button->text();
    return std::string(widget->metaObject()->className()) + " \"" + text.toStdString() + "\" " +
           std::to_string(widget->width()) + "x" + std::to_string(widget->height()) + ", needs " +
           std::to_string(needed->width()) + "x" + std::to_string(needed->height());
}

std::string describe(const QWidget *widget)
{
    const QRect g = widget->geometry();
    std::string text = widget->metaObject()->className();
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        text += " \"" + label->text().toStdString() + "\"";
    return text + " at " + std::to_string(g.x()) + "," + std::to_string(g.y()) + " " +
           std::to_string(g.width()) + "x" + std::to_string(g.height());
}

std::vector<std::string> clippedUnder(const QWidget *root)
{
    std::vector<std::string> problems;
    for (const QWidget *widget : root->findChildren<QWidget *>()) {
        if (!widget->isVisibleTo(root) || widget->isWindow())
            continue;
        if (const std::optional<std::string> cut = cutOff(widget))
            problems.push_back(*cut);
        const auto *label = qobject_cast<const QLabel *>(widget);
        if (label && label->wordWrap() && label->heightForWidth(label->width()) > label->height())
            problems.push_back("wrapped lines cut: " + describe(widget));
        // Everything else with an area (the window hook has none) stays inside.
        const QWidget *parent = widget->parentWidget();
        const auto *area =
            parent ? qobject_cast<const QAbstractScrollArea *>(parent->parentWidget()) : nullptr;
        const bool scrolled = area && parent == area->viewport();
        if (parent && !scrolled && !widget->geometry().isEmpty() &&
            !parent->rect().contains(widget->geometry()))
            problems.push_back("outside its parent: " + describe(widget));
    }
    return problems;
}

} // namespace app_test
