/*
 * The shared actions and the menu bars built over them. Shortcuts are window shortcuts: Qt
 * matches an action in whichever active window shows it in its menu bar, so one action serves
 * every window without an ambiguous duplicate.
 */
#include "app/shell/application_menus.h"

#include "app/window/terminal_host_window.h"

#include <QAction>
#include <QDialog>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

namespace app {

ApplicationMenus::ApplicationMenus(StateReader state, Performer perform, QObject *parent)
    : QObject(parent), state_(std::move(state)), perform_(std::move(perform))
{
    for (const MenuItem &item : menuItems()) {
        auto *action = new QAction(QString::fromUtf8(item.title.data(), qsizetype(item.title.size())), this);
        action->setShortcuts(QList<QKeySequence>(item.shortcuts.begin(), item.shortcuts.end()));
        // Only the menu's own roles: Qt would otherwise move items on some platforms.
        action->setMenuRole(QAction::NoRole);
        connect(action, &QAction::triggered, this, [this, command = item.command] {
            perform_(command);
            scheduleRefresh();
        });
        actions_.emplace(item.command, action);
    }
    refresh();
}

ApplicationMenus::~ApplicationMenus() = default;

QMenuBar *ApplicationMenus::makeMenuBar(QWidget *parent)
{
    auto *bar = new QMenuBar(parent);
    bar->setNativeMenuBar(false);
    std::map<MenuName, QMenu *> menus;
    for (const MenuItem &item : menuItems()) {
        QMenu *&menu = menus[item.menu];
        if (!menu) {
            const std::string_view title = menuTitle(item.menu);
            menu = bar->addMenu(QString::fromUtf8(title.data(), qsizetype(title.size())));
            // What the menu shows is current when it opens.
            connect(menu, &QMenu::aboutToShow, this, &ApplicationMenus::refresh);
        } else if (item.separatorBefore) {
            menu->addSeparator();
        }
        menu->addAction(actions_.at(item.command));
    }
    return bar;
}

bool ApplicationMenus::install(QWidget &window)
{
    if (!window.isWindow() || qobject_cast<QDialog *>(&window) || !window.layout() ||
        window.layout()->menuBar())
        return false;
    QMenuBar *bar = makeMenuBar(&window);
    // A terminal window keeps its content size itself.
    if (auto *terminal = qobject_cast<TerminalHostWindow *>(&window)) {
        terminal->setMenuBar(bar);
        return true;
    }
    const int height = bar->sizeHint().height();
    window.layout()->setMenuBar(bar);
    // A window that is being shown has shown its children already.
    bar->show();
    if (window.minimumHeight() > 0)
        window.setMinimumHeight(window.minimumHeight() + height);
    if (window.layout()->sizeConstraint() != QLayout::SetFixedSize)
        window.resize(window.width(), window.height() + height);
    return true;
}

void ApplicationMenus::refresh()
{
    refreshScheduled_ = false;
    const MenuState state = state_();
    for (const auto &[command, action] : actions_) {
        action->setVisible(isPresent(command, state));
        action->setEnabled(isEnabled(command, state));
    }
    // Undo and Redo name the action they would take back.
    const auto titled = [](const char *verb, const std::string &name) {
        return name.empty() ? QString::fromUtf8(verb)
                            : QString::fromUtf8(verb) + u' ' + QString::fromStdString(name);
    };
    actions_.at(MenuCommand::undo)->setText(titled("Undo", state.undoName));
    actions_.at(MenuCommand::redo)->setText(titled("Redo", state.redoName));
}

void ApplicationMenus::scheduleRefresh()
{
    if (refreshScheduled_)
        return;
    refreshScheduled_ = true;
    QTimer::singleShot(0, this, &ApplicationMenus::refresh);
}

} // namespace app
