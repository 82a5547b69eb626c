/*
 * The feed check over Qt Network, its pacing, and the message that tells its outcome.
 */
#include "app/updates/feed_updater.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPushButton>

namespace app {

namespace {

const QString automaticKey = QStringLiteral("updates/automaticallyChecks");
constexpr int transferTimeoutMs = 30'000;

} // namespace

FeedUpdater::FeedUpdater(QUrl feed, QString currentVersion, QSettings &settings, QObject *parent)
    : QObject(parent), feed_(std::move(feed)), currentVersion_(std::move(currentVersion)),
      settings_(settings), network_(new QNetworkAccessManager(this))
{
    automaticallyChecks_ = settings_.value(automaticKey, true).toBool();
    automaticTimer_.setSingleShot(true);
    connect(&automaticTimer_, &QTimer::timeout, this, [this] { startCheck(false); });
    if (automaticallyChecks_)
        scheduleAutomaticCheck(firstCheckDelayMs);
    canCheck_ = true;
}

FeedUpdater::~FeedUpdater() = default;

void FeedUpdater::setAutomaticallyChecks(bool on)
{
    if (on == automaticallyChecks_)
        return;
    automaticallyChecks_ = on;
    settings_.setValue(automaticKey, on);
    if (on)
        scheduleAutomaticCheck(firstCheckDelayMs);
    else
        automaticTimer_.stop();
    emit automaticallyChecksChanged(on);
}

void FeedUpdater::checkForUpdates()
{
    if (canCheck_)
        startCheck(true);
}

void FeedUpdater::scheduleAutomaticCheck(int delayMs) { automaticTimer_.start(delayMs); }

void FeedUpdater::setCanCheck(bool can)
{
    if (can == canCheck_)
        return;
    canCheck_ = can;
    emit canCheckChanged(can);
}

void FeedUpdater::startCheck(bool userInitiated)
{
    if (!canCheck_)
        return;
    setCanCheck(false);
    QNetworkRequest request(feed_);
    // A redirect may not leave https.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(transferTimeoutMs);
    QNetworkReply *reply = network_->get(request);
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > feedSizeLimit)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, userInitiated] { finishCheck(reply, userInitiated); });
}

void FeedUpdater::finishCheck(QNetworkReply *reply, bool userInitiated)
{
    reply->deleteLater();
    setCanCheck(true);
    if (automaticallyChecks_)
        scheduleAutomaticCheck(checkIntervalMs);
    if (reply->error() != QNetworkReply::NoError) {
        report(Outcome::failed, reply->errorString(), {}, userInitiated);
        return;
    }
    const auto release = parseFeed(reply->read(feedSizeLimit + 1));
    const auto order = release ? compareVersions(currentVersion_, release->version) : std::nullopt;
    if (!order) {
        report(Outcome::failed, tr("The update feed could not be read."), {}, userInitiated);
        return;
    }
    if (*order < 0)
        report(Outcome::newerAvailable, release->version, release->page, userInitiated);
    else
        report(Outcome::upToDate, currentVersion_, {}, userInitiated);
}

void FeedUpdater::report(Outcome outcome, const QString &detail, const QUrl &page, bool userInitiated)
{
    emit checkFinished(outcome, detail);
    if (!userInitiated && outcome != Outcome::newerAvailable)
        return;
    auto *box = new QMessageBox(QMessageBox::Information, tr("Software Update"), QString());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setTextFormat(Qt::PlainText);
    switch (outcome) {
    case Outcome::newerAvailable: {
        box->setText(tr("Kestrune %1 is available. You have %2.").arg(detail, currentVersion_));
        QPushButton *open = box->addButton(tr("Open Download Page"), QMessageBox::AcceptRole);
        connect(open, &QPushButton::clicked, box, [page] { QDesktopServices::openUrl(page); });
        box->addButton(QMessageBox::Close);
        break;
    }
    case Outcome::upToDate: box->setText(tr("Kestrune %1 is the newest version.").arg(detail)); break;
    case Outcome::failed:
        box->setIcon(QMessageBox::Warning);
        box->setText(tr("The update check failed: %1").arg(detail));
        break;
    }
    box->open();
}

} // namespace app
