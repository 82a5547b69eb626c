/*
 * DesktopAppearance: the desktop's light or dark preference, as the XDG desktop portal's settings
 * give it (org.freedesktop.appearance, color-scheme), read once at start and followed on each
 * change; every answer is handed on as an appearance (appearance.h). Without a bus or a portal
 * nothing is handed on, so the look stays light, and nothing is said.
 */
#pragma once

#include "app/appearance/appearance.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QVariant>

#include <functional>

namespace app {

class DesktopAppearance : public QObject {
    Q_OBJECT

public:
    using Apply = std::function<void(Appearance)>;

    // Asks the portal on `bus` and follows its changes; `apply` takes each answer.
    explicit DesktopAppearance(const QDBusConnection &bus, Apply apply = setApplicationAppearance,
                               QObject *parent = nullptr);

    // What a color-scheme value asks for: 1 prefers dark; 2 (light), 0 (no preference) and
    // anything else are light.
    static Appearance fromColourScheme(const QVariant &value);

private slots:
    // The portal's SettingChanged signal (group, key, value), taken as the whole message: Qt's
    // D-Bus does not match it to a slot that takes the variant as QDBusVariant.
    void settingChanged(const QDBusMessage &change);

private:
    void readCurrent();

    QDBusConnection bus_;
    Apply apply_;
};

} // namespace app
