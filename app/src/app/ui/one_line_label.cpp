/*
 * OneLineLabel (one_line_label.h).
 */
#include "app/ui/one_line_label.h"

namespace app {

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
