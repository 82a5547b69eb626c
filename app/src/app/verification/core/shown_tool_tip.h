/*
 * shownToolTip: a tool tip's text as the user reads it. Qt renders a tip that looks like markup
 * as rich text, so the markup is gone from what shows; any other tip shows as it is.
 */
#pragma once

#include <QString>

namespace app::verification {

QString shownToolTip(const QString &tip);

} // namespace app::verification
