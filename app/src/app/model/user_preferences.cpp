/*
 * Reading and writing the two preferences (user_preferences.h) through QSettings under the
 * organisation and application name "kestrune".
 */
#include "app/model/user_preferences.h"

#include <QSettings>

namespace app::preferences {

namespace {

QSettings userDefaults()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, "kestrune", "kestrune");
}

} // namespace

double startingFontSize(const QVariant &stored)
{
    bool isNumber = false;
    double size = stored.isValid() ? stored.toDouble(&isNumber) : 0;
    if (isNumber && size >= smallestFontSize && size <= largestFontSize)
        return size;
    return standardFontSize;
}

bool startingOptionAsMeta(const QVariant &stored)
{
    if (stored.typeId() == QMetaType::Bool)
        return stored.toBool();
    if (stored.typeId() == QMetaType::QString) {
        const QString text = stored.toString();
        if (text == QLatin1String("true") || text == QLatin1String("false"))
            return text == QLatin1String("true");
    }
    return true;
}

QVariant storedValue(const char *key) { return userDefaults().value(QLatin1String(key)); }

void store(const char *key, const QVariant &value) { userDefaults().setValue(QLatin1String(key), value); }

} // namespace app::preferences
