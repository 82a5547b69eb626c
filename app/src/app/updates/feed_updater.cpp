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

QString timedOut() { return FeedUpdater::tr("The update feed timed out."); }
QString tooLarge() { return FeedUpdater::tr("The update feed is too large."); }

} // namespace

FeedUpdater::FeedUpdater(QUrl feed, QString currentVersion, QSettings &settings, FeedCheckLimits limits,
                         QObject *parent)
    : QObject(parent), feed_(std::move(feed)), currentVersion_(std::move(currentVersion)),
      settings_(settings), limits_(limits)
{
    automaticallyChecks_ = settings_.value(automaticKey, true).toBool();
    automaticTimer_.setSingleShot(true);
    connect(&automaticTimer_, &QTimer::timeout, this, [this] { startCheck(false); });
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this, [this] { stopCheck(timedOut()); });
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
    request.setTransferTimeout(int(limits_.silence.count()));
    // A manager of the check's own: an aborted reply may leave its connection in the manager's
    // cache, still waiting on the server, and a later request there would queue behind it.
    auto *network = new QNetworkAccessManager(this);
    QNetworkReply *reply = network->get(request);
    // Network reads wait while a byte past the limit is unread, so the limit bounds what is read.
    reply->setReadBufferSize(feedSizeLimit + 1);
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] {
        if (reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > feedSizeLimit)
            stopCheck(tooLarge());
    });
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
        if (reply->bytesAvailable() > feedSizeLimit)
            stopCheck(tooLarge());
    });
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, userInitiated] { finishCheck(reply, userInitiated); });
    running_ = reply;
    deadline_.start(limits_.whole);
}

void FeedUpdater::stopCheck(const QString &reason)
{
    if (!running_ || running_->isFinished())
        return;
    stopReason_ = reason;
    running_->abort();
}

void FeedUpdater::finishCheck(QNetworkReply *reply, bool userInitiated)
{
    // The reply is the manager's child; its connections close with the manager.
    reply->manager()->deleteLater();
    running_ = nullptr;
    deadline_.stop();
    setCanCheck(true);
    if (automaticallyChecks_)
        scheduleAutomaticCheck(checkIntervalMs);
    const QString failure = failureOf(*reply);
    stopReason_.clear();
    if (!failure.isEmpty()) {
        report(Outcome::failed, failure, {}, userInitiated);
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

QString FeedUpdater::failureOf(const QNetworkReply &reply) const
{
    if (!stopReason_.isEmpty())
        return stopReason_;
    switch (reply.error()) {
    case QNetworkReply::NoError: return {};
    // Only the silence limit cancels a reply that this updater did not stop.
    case QNetworkReply::OperationCanceledError: return timedOut();
    default: return reply.errorString();
    }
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
