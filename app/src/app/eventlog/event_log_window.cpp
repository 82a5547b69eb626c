/*
 * Building the event log window, keeping its table, counts and buttons in step with the
 * session's log and the selection, and the two copy paths.
 */
#include "app/eventlog/event_log_window.h"

#include "app/layout/grid_probe_tracker.h"
#include "app/eventlog/event_log_table_model.h"
#include "app/session/terminal_session.h"
#include "app/ui/text_styles.h"
#include "app/ui/window_placement.h"

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

namespace app {

namespace {

constexpr int padding = 12;
constexpr int rowSpacing = 12;
constexpr int actionSpacing = 8;
constexpr int timeColumnWidth = 100;
constexpr int contentMinimumWidth = 640;
constexpr int contentMinimumHeight = 280;

QLabel *secondaryLabel(QWidget *parent)
{
    QLabel *label = plainLabel({}, parent);
    makeSecondary(label);
    return label;
}

QWidget *makePlaceholder(QWidget *parent)
{
    auto *placeholder = new QWidget(parent);
    placeholder->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *layout = new QVBoxLayout(placeholder);
    layout->setAlignment(Qt::AlignCenter);
    auto *symbol = new QLabel(placeholder);
    const int side = placeholder->style()->pixelMetric(QStyle::PM_LargeIconSize);
    symbol->setPixmap(
        placeholder->style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(side, side));
    auto *title = new QLabel(QObject::tr("No Connection Events"), placeholder);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    QLabel *description = secondaryLabel(placeholder);
    description->setText(QObject::tr("Connection events will appear here when this session opens."));
    for (QLabel *label : {symbol, title, description}) {
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label, 0, Qt::AlignHCenter);
    }
    return placeholder;
}

} // namespace

void EventLogSelection::setIds(std::set<kit::Uuid> ids)
{
    if (ids == ids_)
        return;
    ids_ = std::move(ids);
    emit idsChanged();
}

EventLogWindow::EventLogWindow(QWidget *parent) : QWidget(parent, Qt::Window)
{
    auto *copyAction = new QAction(this);
    copyAction->setShortcuts(
        {QKeySequence(Qt::META | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)});
    connect(copyAction, &QAction::triggered, this, &EventLogWindow::copy);
    addAction(copyAction);
}

void EventLogWindow::copy()
{
    if (copySelection)
        copySelection();
}

EventLogContent::EventLogContent(TerminalSession &session, EventLogSelection &selection, QWidget *parent)
    : QWidget(parent), session_(&session), selection_(&selection),
      model_(new EventLogTableModel(session, this)), table_(new QTableView(this))
{
    setMinimumSize(contentMinimumWidth, contentMinimumHeight);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(rowSpacing);
    gridArea(this, "event-log", padding);

    table_->setModel(model_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table_->setWordWrap(false);
    table_->setTextElideMode(Qt::ElideRight);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setSectionResizeMode(EventLogTableModel::timeColumn, QHeaderView::Fixed);
    table_->horizontalHeader()->resizeSection(EventLogTableModel::timeColumn, timeColumnWidth);
    table_->horizontalHeader()->setSectionResizeMode(EventLogTableModel::eventColumn, QHeaderView::Stretch);
    auto *tableCell = new QWidget(this);
    auto *overlay = new QGridLayout(tableCell);
    overlay->setContentsMargins(0, 0, 0, 0);
    placeholder_ = makePlaceholder(tableCell);
    overlay->addWidget(table_, 0, 0);
    overlay->addWidget(placeholder_, 0, 0, Qt::AlignCenter);
    gridProbe(tableCell, "event-table", "event-log");
    column->addWidget(tableCell, 1);

    auto *actions = new QWidget(this);
    auto *row = new QHBoxLayout(actions);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(actionSpacing);
    count_ = secondaryLabel(actions);
    discarded_ = secondaryLabel(actions);
    copySelected_ = new QPushButton(tr("Copy Selected"), actions);
    copyAll_ = new QPushButton(tr("Copy All"), actions);
    row->addWidget(count_);
    row->addWidget(discarded_);
    row->addStretch(1);
    row->addWidget(copySelected_);
    row->addWidget(copyAll_);
    gridProbe(actions, "event-actions", "event-log");
    column->addWidget(actions);

    connect(copySelected_, &QPushButton::clicked, this, [this] { copy(false); });
    connect(copyAll_, &QPushButton::clicked, this, [this] { copy(true); });
    connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &EventLogContent::selectionFromTable);
    // A reset clears the view's selection without a signal; the identifiers put it back.
    connect(model_, &QAbstractItemModel::modelReset, this, &EventLogContent::selectionToTable);
    connect(&session, &TerminalSession::eventLogChanged, this, &EventLogContent::refresh);
    connect(&selection, &EventLogSelection::idsChanged, this, &EventLogContent::refresh);
    connect(&selection, &EventLogSelection::idsChanged, this, &EventLogContent::selectionToTable);
    selectionToTable();
    refresh();
}

void EventLogContent::selectionFromTable()
{
    if (syncingSelection_ || !selection_)
        return;
    std::set<kit::Uuid> ids;
    for (const QModelIndex &index : table_->selectionModel()->selectedRows())
        if (const kit::SessionEvent *event = model_->event(index.row()))
            ids.insert(event->id);
    selection_->setIds(std::move(ids));
}

void EventLogContent::selectionToTable()
{
    if (syncingSelection_ || !selection_)
        return;
    syncingSelection_ = true;
    QItemSelection rows;
    for (int row = 0; row < model_->rowCount(); ++row)
        if (selection_->ids().count(model_->event(row)->id))
            rows.select(model_->index(row, 0), model_->index(row, EventLogTableModel::eventColumn));
    table_->selectionModel()->select(rows, QItemSelectionModel::ClearAndSelect);
    syncingSelection_ = false;
}

void EventLogContent::refresh()
{
    if (!session_)
        return;
    const kit::SessionEventLog &log = session_->eventLog();
    count_->setText(tr("%1 connection events").arg(log.events().size()));
    discarded_->setText(tr("%1 older events removed").arg(log.discardedCount()));
    discarded_->setVisible(log.discardedCount() >= 1);
    placeholder_->setVisible(log.events().empty());
    copyAll_->setEnabled(!log.events().empty());
    copySelected_->setEnabled(!eventLogCopyText(*session_, selection_).empty());
}

void EventLogContent::copy(bool all)
{
    if (session_ && selection_)
        copyEventLog(*session_, all ? nullptr : selection_.data());
}

std::string eventLogCopyText(const TerminalSession &session, const EventLogSelection *selection)
{
    if (!selection)
        return session.eventLog().text();
    return session.eventLog().text(selection->ids());
}

void copyEventLog(TerminalSession &session, const EventLogSelection *selection)
{
    const std::string text = eventLogCopyText(session, selection);
    if (!text.empty() && session.clipboardWriter)
        session.clipboardWriter(text);
}

EventLogWindowController::EventLogWindowController(TerminalSession &session, QObject *parent)
    : QObject(parent), session_(session), selection_(std::make_unique<EventLogSelection>()),
      window_(std::make_unique<EventLogWindow>())
{
    window_->setWindowTitle(QStringLiteral("Event Log — %1").arg(QString::fromStdString(session.title())));
    window_->setMinimumSize(minimumWidth, minimumHeight);
    auto *layout = new QVBoxLayout(window_.get());
    layout->setContentsMargins(0, 0, 0, 0);
    content_ = new EventLogContent(session, *selection_, window_.get());
    layout->addWidget(content_);
    window_->resize(contentWidth, contentHeight);
    openCentred(*window_, QApplication::primaryScreen());

    QPointer<TerminalSession> weakSession(&session);
    QPointer<EventLogSelection> weakSelection(selection_.get());
    window_->copySelection = [weakSession, weakSelection] {
        if (weakSession && weakSelection)
            copyEventLog(*weakSession, weakSelection.data());
    };
}

EventLogWindowController::~EventLogWindowController() = default;

void EventLogWindowController::showWindow()
{
    window_->show();
    window_->raise();
    window_->activateWindow();
}

} // namespace app
