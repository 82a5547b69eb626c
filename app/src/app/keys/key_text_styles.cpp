/*
 * Text styles and OneLineLabel (key_text_styles.h). The sizes are the desktop's standard ones in
 * points: title 2 is 17, headline 13 and bold, body 13, callout 12, caption 10.
 */
#include "app/keys/key_text_styles.h"

#include "app/config/window_style.h"

#include <QPointer>

namespace app {

namespace {

struct StyleRow {
    KeyTextStyle style;
    int pixels;
    bool bold;
};

constexpr StyleRow styleRows[] = {
    {KeyTextStyle::title2, 17, false},  {KeyTextStyle::headline, 13, true}, {KeyTextStyle::body, 13, false},
    {KeyTextStyle::callout, 12, false}, {KeyTextStyle::caption, 10, false},
};

// The label's colour: red for a complaint, else the palette's secondary text colour.
void colour(QLabel *label)
{
    const bool red = label->property("complaint").toBool();
    setTextColor(label, red ? QColor(Qt::red) : secondaryTextColor(label->palette()));
}

} // namespace

void setTextStyle(QWidget *widget, KeyTextStyle style)
{
    for (const StyleRow &row : styleRows) {
        if (row.style != style)
            continue;
        QFont font = widget->font();
        font.setPixelSize(row.pixels);
        font.setBold(row.bold);
        widget->setFont(font);
    }
}

QLabel *styledLabel(KeyTextStyle style, bool secondary, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    setTextStyle(label, style);
    if (secondary)
        followPalette(label, [label = QPointer<QLabel>(label)] {
            if (label)
                colour(label);
        });
    return label;
}

void setComplaintColour(QLabel *label, bool complaint)
{
    if (label->property("complaint").toBool() == complaint)
        return;
    label->setProperty("complaint", complaint);
    colour(label);
}

OneLineLabel::OneLineLabel(QWidget *parent, Qt::TextElideMode mode) : QLabel(parent), mode_(mode)
{
    setTextFormat(Qt::PlainText);
    // The label takes the width its row gives it and shortens the text to fit.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setMinimumWidth(1);
}

void OneLineLabel::setFullText(const QString &text)
{
    if (text == full_)
        return;
    full_ = text;
    elide();
}

void OneLineLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    elide();
}

void OneLineLabel::elide() { setText(fontMetrics().elidedText(full_, mode_, contentsRect().width())); }

} // namespace app
