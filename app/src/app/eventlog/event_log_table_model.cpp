/*
 * The event log's rows and their two columns.
 */
#include "app/eventlog/event_log_table_model.h"

#include "app/session/terminal_session.h"

#include <QDateTime>
#include <QFontDatabase>
#include <QLocale>

namespace app {

EventLogTableModel::EventLogTableModel(TerminalSession &session, QObject *parent)
    : QAbstractTableModel(parent), session_(&session)
{
    connect(&session, &TerminalSession::eventLogChanged, this, [this] {
        beginResetModel();
        endResetModel();
    });
}

const kit::SessionEventLog *EventLogTableModel::log() const
{
    return session_ ? &session_->eventLog() : nullptr;
}

int EventLogTableModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !log())
        return 0;
    return int(log()->events().size());
}

int EventLogTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : columnCount_;
}

const kit::SessionEvent *EventLogTableModel::event(int row) const
{
    if (row < 0 || row >= rowCount())
        return nullptr;
    return &log()->events()[std::size_t(row)];
}

QString EventLogTableModel::timeOfDay(kit::Date date)
{
    const QDateTime moment = QDateTime::fromMSecsSinceEpoch(
        std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count());
    // The long form may name the time zone; the table shows only the time of day.
    QString format = QLocale().timeFormat(QLocale::LongFormat);
    format.remove(QLatin1Char('t'));
    return QLocale().toString(moment.time(), format.trimmed());
}

QVariant EventLogTableModel::data(const QModelIndex &index, int role) const
{
    const kit::SessionEvent *entry = index.isValid() ? event(index.row()) : nullptr;
    if (!entry)
        return {};
    if (role == idRole)
        return QString::fromStdString(entry->id.text());
    const bool isTime = index.column() == timeColumn;
    switch (role) {
    case Qt::DisplayRole: return isTime ? timeOfDay(entry->date) : QString::fromStdString(entry->message);
    case Qt::ToolTipRole:
        // Tool tips guess at rich text; the message is the helper's, so it is escaped.
        return isTime ? QVariant()
                      : QVariant(QStringLiteral("<qt>%1</qt>")
                                     .arg(QString::fromStdString(entry->message).toHtmlEscaped()));
    case Qt::FontRole:
        return isTime ? QVariant(QFontDatabase::systemFont(QFontDatabase::FixedFont)) : QVariant();
    default: return {};
    }
}

QVariant EventLogTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return section == timeColumn ? tr("Time") : tr("Event");
}

} // namespace app
