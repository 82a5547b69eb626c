/*
 * The "terminalFontSize" user default (terminal_font_size.h).
 */
#include "app/canvas/terminal_font_size.h"

#include <QSettings>

#include <cmath>

namespace app::TerminalFontSize {

double read(const QSettings &settings)
{
    bool isNumber = false;
    const double size = settings.value(key).toDouble(&isNumber);
    if (!isNumber || !std::isfinite(size) || size < smallest || size > largest)
        return fallback;
    return size;
}

void store(QSettings &settings, double size) { settings.setValue(key, size); }

} // namespace app::TerminalFontSize
