/*
 * QuitSignals: SIGTERM, SIGINT and SIGHUP as quit requests from outside. The handler only writes
 * a byte to a socket pair; the main thread reads it through a notifier and asks the delegate to
 * quit, so the question and the clean-up run as for the Quit item.
 */
#pragma once

#include <QObject>

class QSocketNotifier;

namespace app {

class QuitSignals : public QObject {
    Q_OBJECT

public:
    // Installs the handlers for the life of the object; one object at a time.
    explicit QuitSignals(QObject *parent = nullptr);
    ~QuitSignals() override;

signals:
    void quitRequested();

private:
    void drain();

    QSocketNotifier *notifier_ = nullptr;
};

} // namespace app
