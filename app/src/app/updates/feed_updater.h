/*
 * Our updater: checks the build's feed over HTTPS at the user's request and, while automatic
 * checks are on, a minute after start and then daily; it tells the user when a newer version
 * exists and offers its page. It never downloads or runs anything. AppUpdates mirrors its two
 * flags; the automatic-check choice is kept in the given settings. A check ends within its
 * limits whatever the feed does: a feed silent too long or slower than the whole check's
 * deadline has timed out, and one that sends (or announces) more than a feed document holds is
 * too large, read no further. Each check has a network of its own, let go when it ends, so nothing
 * a check leaves behind (a connection whose handshake never ended) holds up the next.
 */
#pragma once

#include "app/updates/update_feed.h"

#include <QObject>
#include <QPointer>
#include <QSettings>
#include <QTimer>

#include <chrono>

class QNetworkReply;

namespace app {

// How long a check may go without data, and how long it may take in all.
struct FeedCheckLimits {
    std::chrono::milliseconds silence{30'000};
    std::chrono::milliseconds whole{60'000};
};

class FeedUpdater : public QObject {
    Q_OBJECT
public:
    enum class Outcome { newerAvailable, upToDate, failed };

    FeedUpdater(QUrl feed, QString currentVersion, QSettings &settings, FeedCheckLimits limits = {},
                QObject *parent = nullptr);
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
    // Ends the running check, with `reason` as its failure.
    void stopCheck(const QString &reason);
    void finishCheck(QNetworkReply *reply, bool userInitiated);
    QString failureOf(const QNetworkReply &reply) const;
    void report(Outcome outcome, const QString &detail, const QUrl &page, bool userInitiated);
    void setCanCheck(bool can);
    void scheduleAutomaticCheck(int delayMs);

    QUrl feed_;
    QString currentVersion_;
    QSettings &settings_;
    FeedCheckLimits limits_;
    QTimer automaticTimer_;
    QTimer deadline_;
    QPointer<QNetworkReply> running_;
    QString stopReason_; // why this updater ended the running check, if it did
    bool canCheck_ = false;
    bool automaticallyChecks_ = true;
};

} // namespace app
