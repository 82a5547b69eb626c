/*
 * Contrast of drawn text (text_contrast.h).
 */
#include "text_contrast.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QWidget>

#include <cmath>

namespace app_test {

namespace {

double luminance(const QColor &colour)
{
    const auto channel = [](double value) {
        return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
           0.0722 * channel(colour.blueF());
}

// QGroupBox keeps its style option to itself; this is what it hands the style.
QStyleOptionGroupBox groupBoxOption(const QGroupBox *box)
{
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.lineWidth = 1;
    option.midLineWidth = 0;
    option.textAlignment = Qt::Alignment(box->alignment());
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    option.features = box->isFlat() ? QStyleOptionFrame::Flat : QStyleOptionFrame::None;
    if (box->isCheckable())
        option.subControls |= QStyle::SC_GroupBoxCheckBox;
    return option;
}

QRect localTextArea(const QWidget *widget)
{
    if (const auto *box = qobject_cast<const QGroupBox *>(widget)) {
        const QStyleOptionGroupBox option = groupBoxOption(box);
        return box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
    }
    if (qobject_cast<const QCheckBox *>(widget) || qobject_cast<const QRadioButton *>(widget)) {
        QStyleOptionButton option;
        option.initFrom(widget);
        option.text = static_cast<const QAbstractButton *>(widget)->text();
        const auto element = qobject_cast<const QCheckBox *>(widget) ? QStyle::SE_CheckBoxContents
                                                                     : QStyle::SE_RadioButtonContents;
        return widget->style()->subElementRect(element, &option, widget);
    }
    if (qobject_cast<const QAbstractButton *>(widget))
        return widget->rect().adjusted(3, 3, -3, -3); // inside the bezel
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return label->contentsRect();
    return widget->rect();
}

} // namespace

double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

InkOnGround inkOnGround(const QImage &image, const QRect &area)
{
    const qreal scale = image.devicePixelRatio();
    const QRect scaled(QPoint(qRound(area.left() * scale), qRound(area.top() * scale)),
                       QSize(qRound(area.width() * scale), qRound(area.height() * scale)));
    const QRect inside = scaled.intersected(image.rect());
    QHash<QRgb, int> counts;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[image.pixel(x, y) | 0xff000000u];
    InkOnGround result;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            result.ground = QColor::fromRgb(it.key());
        }
    result.ink = result.ground;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const double contrast = contrastRatio(QColor::fromRgb(it.key()), result.ground);
        if (contrast > result.contrast) {
            result.contrast = contrast;
            result.ink = QColor::fromRgb(it.key());
        }
    }
    return result;
}

QRect textArea(const QWidget *widget, const QWidget *window)
{
    const QRect local = localTextArea(widget);
    return QRect(widget->mapTo(window, local.topLeft()), local.size());
}

QImage rendered(QWidget *window) { return window->grab().toImage(); }

std::vector<std::string> unreadableText(QWidget *window)
{
    QCoreApplication::processEvents();
    const QImage image = rendered(window);
    const QColor windowColour = window->palette().color(QPalette::Window);
    std::vector<std::string> problems;
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        // Hidden, or scrolled out of sight.
        if (!widget->isVisibleTo(window) || widget->visibleRegion().isEmpty() || widget->isWindow())
            continue;
        const auto *box = qobject_cast<const QGroupBox *>(widget);
        const auto *button = qobject_cast<const QAbstractButton *>(widget);
        const auto *label = qobject_cast<const QLabel *>(widget);
        const bool hasText = (box && !box->title().isEmpty()) || (button && !button->text().isEmpty()) ||
                             (label && !label->text().trimmed().isEmpty());
        if (!hasText)
            continue;
        // Text partly scrolled out of sight is the fit tests' matter; only text wholly shown is read.
        const QRect shown = widget->visibleRegion().boundingRect();
        const QRect area = textArea(widget, window);
        if (!QRect(widget->mapTo(window, shown.topLeft()), shown.size()).contains(area))
            continue;
        const InkOnGround seen = inkOnGround(image, area);
        const std::string where = named(widget) + (widget->isEnabled() ? "" : " (disabled)") + ": ink " +
                                  seen.ink.name().toStdString() + " on " + seen.ground.name().toStdString();
        if (seen.contrast < readableContrast)
            problems.push_back(where + ", contrast " + std::to_string(seen.contrast));
        if (box && seen.ground != windowColour)
            problems.push_back(where + ", not on the window colour " + windowColour.name().toStdString());
    }
    return problems;
}

std::string named(const QWidget *widget)
{
    QString text;
    if (const auto *box = qobject_cast<const QGroupBox *>(widget))
        text = box->title();
    else if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        text = button->text();
    else if (const auto *label = qobject_cast<const QLabel *>(widget))
        text = label->text();
    return std::string(widget->metaObject()->className()) + " \"" + text.toStdString() + "\"";
}

} // namespace app_test
