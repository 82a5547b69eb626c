/*
 * A tool tip's text as the user sees it: rich text rendered, markup gone.
 */
#pragma once

#include <QString>
#include <QTextDocument>

#include <string>

namespace app_test {

inline std::string shownToolTip(const QString &tip)
{
    QTextDocument document;
    document.setHtml(tip);
    return document.toPlainText().toStdString();
}

} // namespace app_test
