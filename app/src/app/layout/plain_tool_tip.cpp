/*
 * The escaped tool tip (plain_tool_tip.h).
 */
#include "app/layout/plain_tool_tip.h"

namespace app {

QString plainToolTip(std::string_view text)
{
    if (text.empty())
        return {};
    const QString plain = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    return QStringLiteral("<p style='white-space:pre'>%1</p>").arg(plain.toHtmlEscaped());
}

} // namespace app
