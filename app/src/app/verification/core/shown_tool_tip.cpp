/*
 * A tool tip as shown (shown_tool_tip.h).
 */
#include "app/verification/core/shown_tool_tip.h"

#include <QTextDocument>

namespace app::verification {

QString shownToolTip(const QString &tip)
{
    if (!Qt::mightBeRichText(tip))
        return tip;
    QTextDocument document;
    document.setHtml(tip);
    return document.toPlainText();
}

} // namespace app::verification
