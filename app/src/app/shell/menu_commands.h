/*
 * The application's menu commands as data: every item with its menu, title, shortcuts and place,
 * and the one pure rule that says whether an item can be chosen for a MenuState. MenuState is
 * read from AppModel and AppUpdates by menuState(); application_menus.h turns the table into
 * the shared actions of every top-level window. A session command's row names the terminal
 * window controller's slot that carries it out.
 */
#pragma once

#include <QKeySequence>

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace app {

class AppModel;
class AppUpdates;
class TerminalWindowController;

enum class MenuName { application, file, edit, tools, session, window, help };

enum class MenuCommand {
    // Application menu.
    about,
    checkForUpdates,
    preferences,
    quit,
    // File.
    newSession,
    localTerminal,
    importHostKeys,
    importHostCAs,
    importSessions,
    exportSessions,
    showAppData,
    printTerminal,
    // Edit.
    undo,
    redo,
    copy,
    paste,
    // Tools.
    sshAgent,
    sshKeys,
    fileTransfer,
    sftpConsole,
    // Session.
    configuration,
    eventLog,
    changeSettings,
    duplicateSession,
    repeatKeyExchange,
    sendBreak,
    disconnect,
    restartSession,
    resetTerminal,
    clearScrollback,
    copyAll,
    // Window.
    minimize,
    zoom,
    bringAllToFront,
    // Help.
    help,
    support,
};

// What the enabled rules read, taken at one moment.
struct MenuState {
    bool hasSession = false;
    bool sessionRunning = false;
    bool canRepeatKeyExchange = false;
    bool canSendBreak = false;
    bool hasTerminalController = false;
    bool canReconnect = false;
    bool canDuplicateSession = false;
    bool isReconfiguring = false;
    bool hasImportPreview = false;
    bool isReviewingWindowsTrust = false;
    bool hasStorageError = false;
    bool hasConnections = false;
    bool draftIsSSH = false;
    bool updatesConfigured = false;
    bool updatesCanCheck = false;
    bool canUndo = false;
    bool canRedo = false;
    std::string undoName;
    std::string redoName;
    bool hasActiveWindow = false;
};

struct MenuItem {
    MenuCommand command;
    MenuName menu;
    std::string_view title;
    // The first is the one the menu shows.
    std::vector<QKeySequence> shortcuts;
    bool separatorBefore = false;
    // A session command: the current terminal window's slot that carries it out.
    void (TerminalWindowController::*windowCommand)() = nullptr;
};

// Every item in menu order; the menus stand in MenuName's order.
std::span<const MenuItem> menuItems();
const MenuItem &menuItem(MenuCommand command);
std::string_view menuTitle(MenuName menu);

// Whether the item is in the menu at all ("Check for Updates…" only with an update feed).
bool isPresent(MenuCommand command, const MenuState &state);
// Whether it can be chosen (and answers its shortcuts).
bool isEnabled(MenuCommand command, const MenuState &state);

// The state the model and the update controller show now; the undo fields and
// `hasActiveWindow` are the caller's, which knows the focused window.
MenuState menuState(const AppModel &model, const AppUpdates &updates);

} // namespace app
