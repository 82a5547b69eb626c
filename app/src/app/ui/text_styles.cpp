/*
 * Text styles, plain labels and the secondary and red looks (text_styles.h).
 */
#include "app/ui/text_styles.h"

#include "app/ui/window_style.h"

#include <QLabel>
#include <QPointer>
#include <QString>

namespace app {

namespace {

struct StyleRow {
    TextStyle style;
    int pixels;
    bool bold;
};

constexpr StyleRow styleRows[] = {
    {TextStyle::title2, 17, false},  {TextStyle::headline, 13, true}, {TextStyle::body, 13, false},
    {TextStyle::callout, 12, false}, {TextStyle::caption, 10, false},
};

constexpr char complaintProperty[] = "complaint";

const StyleRow &rowOf(TextStyle style)
{
    for (const StyleRow &row : styleRows)
        if (row.style == style)
            return row;
    return styleRows[2];
}

// The widget's colour: red for a complaint, else the palette's secondary text colour.
void colour(QWidget *widget)
{
    const bool red = widget->property(complaintProperty).toBool();
    setTextColor(widget, red ? QColor(Qt::red) : secondaryTextColor(widget->palette()));
}

} // namespace

QFont styledFont(const QWidget *widget, TextStyle style, std::optional<QFont::Weight> weight)
{
    const StyleRow &row = rowOf(style);
    QFont font = widget->font();
    font.setPixelSize(row.pixels);
    font.setWeight(weight.value_or(row.bold ? QFont::Bold : QFont::Normal));
    return font;
}

void setTextStyle(QWidget *widget, TextStyle style) { widget->setFont(styledFont(widget, style)); }

QLabel *plainLabel(std::string_view text, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    return label;
}

QLabel *styledLabel(TextStyle style, bool secondary, QWidget *parent)
{
    QLabel *label = plainLabel({}, parent);
    setTextStyle(label, style);
    if (secondary)
        makeSecondary(label);
    return label;
}

QColor secondaryTextColor(const QPalette &palette) { return palette.color(QPalette::PlaceholderText); }

void makeSecondary(QWidget *widget)
{
    followPalette(widget, [widget = QPointer<QWidget>(widget)] {
        if (widget)
            colour(widget);
    });
}

void setComplaintColour(QWidget *widget, bool complaint)
{
    if (widget->property(complaintProperty).toBool() == complaint)
        return;
    widget->setProperty(complaintProperty, complaint);
    colour(widget);
}

void makeRed(QWidget *widget) { setTextColor(widget, Qt::red); }

} // namespace app
