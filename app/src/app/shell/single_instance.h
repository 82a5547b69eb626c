/*
 * SingleInstance: one running Kestrune per user. The first start listens on a local socket in
 * the user's runtime folder; a later start finds it there, asks it to show its configuration
 * window and ends. A socket left by an instance that died is taken over.
 */
#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

namespace app {

class SingleInstance : public QObject {
    Q_OBJECT

public:
    enum class Claim {
        primary, // this process is the instance and listens now
        forwarded, // another instance runs and was asked to come forward
        unavailable // neither: the socket could not be made; run on alone
    };

    explicit SingleInstance(QString socketPath, QObject *parent = nullptr);

    // The user's socket: "kestrune-instance" in the runtime folder Qt reports.
    static QString defaultSocketPath();

    Claim claim();
    const QString &socketPath() const { return socketPath_; }

signals:
    // A later start asked this instance to show its configuration window.
    void reopenRequested();

private:
    bool forwardToRunning();
    void serve();

    QString socketPath_;
    QLocalServer server_;
};

} // namespace app
