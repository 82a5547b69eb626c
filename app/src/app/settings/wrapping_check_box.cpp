/*
 * The wrapping check box: the style draws the indicator beside the first line; the label is
 * drawn word-wrapped in the rest of the width, and the layout asks for its height by width.
 */
#include "app/settings/wrapping_check_box.h"

#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

#include <algorithm>

namespace app {

namespace {

constexpr int textFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

} // namespace

WrappingCheckBox::WrappingCheckBox(const QString &text, QWidget *parent) : QCheckBox(text, parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int WrappingCheckBox::textIndent() const
{
    return style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this) +
           style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, this);
}

int WrappingCheckBox::oneLineHeight() const { return QCheckBox::sizeHint().height(); }

QRect WrappingCheckBox::textRect(int width) const
{
    // The first line sits where a one-line check box centres its text.
    const int top = (oneLineHeight() - fontMetrics().height()) / 2;
    const QRect room(textIndent(), top, std::max(1, width - textIndent()), 1 << 20);
    const QRect used = fontMetrics().boundingRect(room, textFlags, text());
    return {room.topLeft(), QSize(room.width(), used.height())};
}

QSize WrappingCheckBox::minimumSizeHint() const
{
    // Narrow enough for the longest word; the text wraps below it.
    int widest = 0;
    for (const QString &word : text().split(QLatin1Char(' '), Qt::SkipEmptyParts))
        widest = std::max(widest, fontMetrics().horizontalAdvance(word));
    return {std::min(textIndent() + widest + 2, QCheckBox::sizeHint().width()), oneLineHeight()};
}

int WrappingCheckBox::heightForWidth(int width) const
{
    const QRect text = textRect(width);
    return std::max(oneLineHeight(), text.bottom() + 1 + text.top());
}

void WrappingCheckBox::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    option.rect.setHeight(oneLineHeight());
    painter.drawControl(QStyle::CE_CheckBox, option);

    const QRect text = textRect(width());
    style()->drawItemText(&painter, text, textFlags, palette(), isEnabled(), this->text(),
                          QPalette::WindowText);
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = text.adjusted(-1, 0, 1, 0);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

bool WrappingCheckBox::hitButton(const QPoint &pos) const { return rect().contains(pos); }

} // namespace app
