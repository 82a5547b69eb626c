/*
 * The application's update-check controller: decides once whether this build names a usable
 * feed, starts our FeedUpdater outside verification runs (APP_STORE unset), and mirrors its
 * can-check and automatic-check flags for the application menu and the settings scene.
 */
#pragma once

#include "app/updates/feed_updater.h"

#include <QObject>
#include <QProcessEnvironment>
#include <QSettings>
#include <QVariant>

#include <memory>

namespace app {

class AppUpdates : public QObject {
    Q_OBJECT
public:
    // feedValue stands for the build's feed setting (absent, or the configured text); settings
    // keeps the updater's automatic-check choice.
    AppUpdates(const QVariant &feedValue, const QProcessEnvironment &environment, QSettings &settings,
               QObject *parent = nullptr);

    // The feed address set at build time (KESTRUNE_UPDATE_FEED_URL), absent when empty.
    static QVariant buildFeedValue();
    // The version the feed is compared with.
    static QString currentVersion();

    bool canCheck() const { return canCheck_; }
    bool automaticallyChecks() const { return automaticallyChecks_; }
    bool isConfigured() const { return isConfigured_; }
    FeedUpdater *controller() const { return controller_.get(); }

    void requestCheck();
    void setAutomaticallyChecks(bool on);

signals:
    void canCheckChanged(bool canCheck);
    void automaticallyChecksChanged(bool on);

private:
    void mirrorCanCheck(bool value);
    void mirrorAutomaticallyChecks(bool value);

    bool canCheck_ = false;
    bool automaticallyChecks_ = true;
    std::unique_ptr<FeedUpdater> controller_;
    bool isConfigured_ = false;
};

} // namespace app
