/*
 * ContentView: the configuration window's content, 556 by 568 points. The category column
 * (category_list.h) on the left, the options column with its title bar and the current
 * category's panel (panel_dispatch.h) on the right, and the action bar below with About, Help,
 * the status line (status_line.h), Open or Apply on Return and Cancel on Escape. Every value it
 * shows lives in the configuration state (reached through its ConfigurationWindowHost); the view keeps only the expanded tree paths and the host-field
 * focus flag. It is a window of its own, or the central widget of the application's window.
 */
#pragma once

#include "app/canvas/terminal_output_repaints.h"
#include "app/model/undo_registry.h"

#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QWidget>

#include <memory>
#include <set>
#include <string>
#include <tuple>

namespace app {

class ConfigurationState;
class ConfigurationWindowHost;
class CategoryList;
class StatusLine;
class TitleBar;

class ContentView : public QWidget {
    Q_OBJECT

public:
    static constexpr int contentWidth = 556;
    static constexpr int contentHeight = 568;

    explicit ContentView(ConfigurationWindowHost &host, QWidget *parent = nullptr);

    // The title of the current category, and the title bar's text built from it.
    QString panelTitle() const;
    QString titleBarText() const;
    // True while the Session panel's host field should hold the keyboard focus.
    bool hostFocused() const { return hostFocused_; }
    const std::set<std::string> &expanded() const { return expanded_; }

    // The default button's action, chosen now: Apply while reconfiguring, Open otherwise. The
    // focused field's edit is finished first.
    void pressDefaultButton();

    CategoryList *categoryList() const { return categoryList_; }
    TitleBar *titleBar() const { return titleBar_; }
    StatusLine *statusLine() const { return statusLine_; }
    QScrollArea *panelArea() const { return panelArea_; }
    QPushButton *defaultButton() const { return defaultButton_; }
    QPushButton *cancelButton() const { return cancelButton_; }
    // The window's undo actions (a deleted saved session, an import).
    UndoRegistry &undoRegistry() { return undo_; }
    // The timer the host-field focus waits on (a later request restarts it); tests give one
    // on fake time.
    void setFocusTimer(RepaintTimer &timer) { focusTimer_ = &timer; }

signals:
    // The three buttons that act on the model's draft; the application connects them to the
    // model's open, apply and cancel operations.
    void openRequested();
    void applyRequested();
    void cancelRequested();
    void hostFocusedChanged(bool focused);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildCategoryColumn();
    QWidget *buildOptionsColumn();
    QWidget *buildActionBar();

    void categoryChanged();
    void refreshTree();
    void refreshTitleAndButtons();
    void refreshStatus();
    void refreshPanel();
    void startFocusTask();
    void setHostFocused(bool focused);
    void focusHostField();
    void returnPressed();

    ConfigurationWindowHost &host_;
    ConfigurationState &model_;
    UndoRegistry undo_;
    std::set<std::string> expanded_;
    bool hostFocused_ = false;
    std::unique_ptr<RepaintTimer> eventLoopTimer_ = std::make_unique<QtRepaintTimer>();
    RepaintTimer *focusTimer_ = eventLoopTimer_.get();

    CategoryList *categoryList_ = nullptr;
    QWidget *optionsColumn_ = nullptr;
    TitleBar *titleBar_ = nullptr;
    QScrollArea *panelArea_ = nullptr;
    StatusLine *statusLine_ = nullptr;
    QPushButton *defaultButton_ = nullptr;
    QPushButton *cancelButton_ = nullptr;
    // What the panel was built for; a change of any part builds it again.
    std::optional<std::tuple<std::string, bool, int>> panelKey_;
};

} // namespace app
