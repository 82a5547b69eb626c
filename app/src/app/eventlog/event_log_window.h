/*
 * The event log window of one session: EventLogSelection (the selected rows' identifiers, kept
 * across log changes), EventLogWindow (the top-level window whose Copy runs copySelection) and
 * EventLogContent (the table with its placeholder and the action row with counts and the two
 * copy buttons). EventLogWindowController makes and owns them for the terminal window.
 */
#pragma once

#include "kit/base/uuid.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <set>

class QLabel;
class QPushButton;
class QTableView;

namespace app {

class EventLogTableModel;
class TerminalSession;

class EventLogSelection : public QObject {
    Q_OBJECT
public:
    const std::set<kit::Uuid> &ids() const { return ids_; }
    void setIds(std::set<kit::Uuid> ids);

signals:
    void idsChanged();

private:
    std::set<kit::Uuid> ids_;
};

class EventLogWindow : public QWidget {
    Q_OBJECT
public:
    explicit EventLogWindow(QWidget *parent = nullptr);

    std::function<void()> copySelection;

public slots:
    // The window's Copy command; does nothing until copySelection is set.
    void copy();
};

class EventLogContent : public QWidget {
    Q_OBJECT
public:
    EventLogContent(TerminalSession &session, EventLogSelection &selection, QWidget *parent = nullptr);

    QTableView *table() const { return table_; }
    QLabel *countLabel() const { return count_; }
    QLabel *discardedLabel() const { return discarded_; }
    QPushButton *copySelectedButton() const { return copySelected_; }
    QPushButton *copyAllButton() const { return copyAll_; }
    QWidget *placeholder() const { return placeholder_; }

private:
    void copy(bool all);
    void refresh();
    void selectionFromTable();
    void selectionToTable();

    QPointer<TerminalSession> session_;
    QPointer<EventLogSelection> selection_;
    EventLogTableModel *model_;
    QTableView *table_;
    QWidget *placeholder_;
    QLabel *count_;
    QLabel *discarded_;
    QPushButton *copySelected_;
    QPushButton *copyAll_;
    bool syncingSelection_ = false;
};

class EventLogWindowController : public QObject {
    Q_OBJECT
public:
    static constexpr int contentWidth = 760;
    static constexpr int contentHeight = 440;
    static constexpr int minimumWidth = 640;
    static constexpr int minimumHeight = 320;

    explicit EventLogWindowController(TerminalSession &session, QObject *parent = nullptr);
    ~EventLogWindowController() override;

    TerminalSession &session() const { return session_; }
    EventLogSelection &selection() const { return *selection_; }
    EventLogWindow &window() const { return *window_; }
    EventLogContent &content() const { return *content_; }

    void showWindow();

private:
    TerminalSession &session_;
    std::unique_ptr<EventLogSelection> selection_;
    std::unique_ptr<EventLogWindow> window_;
    EventLogContent *content_;
};

// The text both copy paths give the clipboard: every event, or the selected ones still in the
// log, in the log's export form; empty when nothing is chosen.
std::string eventLogCopyText(const TerminalSession &session, const EventLogSelection *selection);
// Gives that text to the session's clipboard writer unless it is empty.
void copyEventLog(TerminalSession &session, const EventLogSelection *selection);

} // namespace app
