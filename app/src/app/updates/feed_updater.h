/*
 * Our updater: checks the build's feed over HTTPS at the user's request and, while automatic
 * checks are on, a minute after start and then daily; it tells the user when a newer version
 * exists and offers its page. It never downloads or runs anything. AppUpdates mirrors its two
 * flags; the automatic-check choice is kept in the given settings.
 */
#pragma once

#include "app/updates/update_feed.h"

#include <QObject>
#include <QPointer>
#include <QSettings>
#include <QTimer>

class QNetworkAccessManager;
class QNetworkReply;

namespace app {

class FeedUpdater : public QObject {
    Q_OBJECT
public:
    enum class Outcome { newerAvailable, upToDate, failed };

    FeedUpdater(QUrl feed, QString currentVersion, QSettings &settings, QObject *parent = nullptr);
    ~FeedUpdater() override;

    bool canCheck() const { return canCheck_; }
    bool automaticallyChecks() const { return automaticallyChecks_; }
    void setAutomaticallyChecks(bool on);
    // A check the user asked for: its outcome is always shown.
    void checkForUpdates();

    static constexpr int firstCheckDelayMs = 60'000;
    static constexpr int checkIntervalMs = 24 * 60 * 60 * 1000;
    static constexpr qint64 feedSizeLimit = 65'536;

signals:
    void canCheckChanged(bool canCheck);
    void automaticallyChecksChanged(bool on);
    // After every check, shown or not.
    void checkFinished(app::FeedUpdater::Outcome outcome, const QString &detail);

private:
    void startCheck(bool userInitiated);
    void finishCheck(QNetworkReply *reply, bool userInitiated);
    void report(Outcome outcome, const QString &detail, const QUrl &page, bool userInitiated);
    void setCanCheck(bool can);
    void scheduleAutomaticCheck(int delayMs);

    QUrl feed_;
    QString currentVersion_;
    QSettings &settings_;
    QNetworkAccessManager *network_;
    QTimer automaticTimer_;
    bool canCheck_ = false;
    bool automaticallyChecks_ = true;
};

} // namespace app
