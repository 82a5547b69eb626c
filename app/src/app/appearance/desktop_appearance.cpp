/*
 * The portal's settings over D-Bus: one asynchronous Read at start, the SettingChanged signal
 * after it. A call that fails (no portal, or one without the setting) leaves the look as it is.
 */
#include "app/appearance/desktop_appearance.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace app {

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString colourSchemeKey = QStringLiteral("color-scheme");

constexpr unsigned prefersDark = 1;

// Read wraps the value in one more variant than the signal does; either way the number inside.
QVariant unwrapped(QVariant value)
{
    while (value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

} // namespace

DesktopAppearance::DesktopAppearance(const QDBusConnection &bus, Apply apply, QObject *parent)
    : QObject(parent), bus_(bus), apply_(std::move(apply))
{
    if (!bus_.isConnected())
        return;
    bus_.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                 SLOT(settingChanged(QDBusMessage)));
    readCurrent();
}

Appearance DesktopAppearance::fromColourScheme(const QVariant &value)
{
    const QVariant scheme = unwrapped(value);
    const bool isNumber = scheme.typeId() == QMetaType::UInt || scheme.typeId() == QMetaType::Int;
    return isNumber && scheme.toUInt() == prefersDark ? Appearance::dark : Appearance::light;
}

void DesktopAppearance::readCurrent()
{
    QDBusMessage read =
        QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, QStringLiteral("Read"));
    read << appearanceGroup << colourSchemeKey;
    auto *watcher = new QDBusPendingCallWatcher(bus_.asyncCall(read), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *finished) {
        const QDBusPendingReply<QDBusVariant> reply = *finished;
        finished->deleteLater();
        if (!reply.isError())
            apply_(fromColourScheme(QVariant::fromValue(reply.value())));
    });
}

void DesktopAppearance::settingChanged(const QDBusMessage &change)
{
    const QList<QVariant> arguments = change.arguments();
    if (arguments.size() == 3 && arguments[0].toString() == appearanceGroup &&
        arguments[1].toString() == colourSchemeKey)
        apply_(fromColourScheme(arguments[2]));
}

} // namespace app
