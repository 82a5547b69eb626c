/*
 * ApplicationMenus: one QAction per menu command (menu_commands.h), shared by the menu bar of
 * every top-level window, so a shortcut or an enabled state is the same whichever window is
 * active. It asks its owner for the MenuState and for each chosen command, and refreshes the
 * actions once per event-loop turn after it is told that something changed.
 */
#pragma once

#include "app/shell/menu_commands.h"

#include <QObject>

#include <functional>
#include <map>

class QAction;
class QMenuBar;
class QWidget;

namespace app {

class ApplicationMenus : public QObject {
    Q_OBJECT

public:
    using StateReader = std::function<MenuState()>;
    using Performer = std::function<void(MenuCommand)>;
    ApplicationMenus(StateReader state, Performer perform, QObject *parent = nullptr);
    ~ApplicationMenus() override;

    QAction *action(MenuCommand command) const { return actions_.at(command); }

    // A menu bar over the shared actions, owned by `parent`.
    QMenuBar *makeMenuBar(QWidget *parent);
    // Gives a top-level window with a layout its menu bar once, above its content, and grows
    // the window by the bar's height so the content keeps its size. False when it has one or
    // cannot take one.
    bool install(QWidget &window);

    // Reads the state now and sets every action's enabled state and presence.
    void refresh();
    // A refresh at the next event-loop turn; many requests in one turn make one refresh.
    void scheduleRefresh();

private:
    StateReader state_;
    Performer perform_;
    std::map<MenuCommand, QAction *> actions_;
    bool refreshScheduled_ = false;
};

} // namespace app
