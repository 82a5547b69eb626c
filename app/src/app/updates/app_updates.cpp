/*
 * Start-up decision and flag mirroring of the update-check controller.
 */
#include "app/updates/app_updates.h"

namespace app {

AppUpdates::AppUpdates(const QVariant &feedValue, const QProcessEnvironment &environment, QSettings &settings,
                       QObject *parent)
    : QObject(parent)
{
    const auto feed = configuredFeed(feedValue);
    if (!feed)
        return;
    isConfigured_ = true;
    // Verification runs never start an updater nor contact a feed.
    if (environment.contains(QStringLiteral("APP_STORE")))
        return;
    controller_ = std::make_unique<FeedUpdater>(*feed, currentVersion(), settings);
    mirrorCanCheck(controller_->canCheck());
    mirrorAutomaticallyChecks(controller_->automaticallyChecks());
    connect(controller_.get(), &FeedUpdater::canCheckChanged, this, &AppUpdates::mirrorCanCheck);
    connect(controller_.get(), &FeedUpdater::automaticallyChecksChanged, this,
            &AppUpdates::mirrorAutomaticallyChecks);
}

QVariant AppUpdates::buildFeedValue()
{
    const QString feed = QStringLiteral(KESTRUNE_UPDATE_FEED_URL);
    return feed.isEmpty() ? QVariant() : QVariant(feed);
}

QString AppUpdates::currentVersion() { return QStringLiteral(KESTRUNE_VERSION); }

void AppUpdates::requestCheck()
{
    if (controller_)
        controller_->checkForUpdates();
}

void AppUpdates::setAutomaticallyChecks(bool on)
{
    if (controller_)
        controller_->setAutomaticallyChecks(on);
}

void AppUpdates::mirrorCanCheck(bool value)
{
    if (value == canCheck_)
        return;
    canCheck_ = value;
    emit canCheckChanged(value);
}

void AppUpdates::mirrorAutomaticallyChecks(bool value)
{
    if (value == automaticallyChecks_)
        return;
    automaticallyChecks_ = value;
    emit automaticallyChecksChanged(value);
}

} // namespace app
