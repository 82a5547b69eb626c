/*
 * The escaped tool tip (plain_tool_tip.h).
 */
#include "app/layout/plain_tool_tip.h"

namespace app {

QString plainToolTip(const QString &text)
{
    if (text.isEmpty())
        return {};
    return QStringLiteral("<p style='white-space:pre'>%1</p>").arg(text.toHtmlEscaped());
}

QString plainToolTip(std::string_view text)
{
    return plainToolTip(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

} // namespace app
