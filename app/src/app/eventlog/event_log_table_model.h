/*
 * EventLogTableModel: a session's event log as a two-column table ("Time", "Event") for the
 * event log window, reset whenever the session publishes a change of its log. Rows keep the
 * log's order, oldest first; each row carries its event's identifier.
 */
#pragma once

#include "kit/channel/session_event_log.h"

#include <QAbstractTableModel>
#include <QPointer>

namespace app {

class TerminalSession;

class EventLogTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { timeColumn, eventColumn, columnCount_ };
    static constexpr int idRole = Qt::UserRole + 1;

    explicit EventLogTableModel(TerminalSession &session, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The event of a row, or nothing when the row is not in the log.
    const kit::SessionEvent *event(int row) const;

    // The event's time of day in the user's locale, hours to seconds, no date.
    static QString timeOfDay(kit::Date date);

private:
    const kit::SessionEventLog *log() const;

    QPointer<TerminalSession> session_;
};

} // namespace app
