/*
 * The menu table and its enabled rules. Super stands for the Command key; every letter shortcut
 * also answers to Ctrl+Shift with the same letter (Ctrl+Shift+Alt for a Super+Shift one), which
 * a terminal canvas leaves to the menus except for C and V.
 */
#include "app/shell/menu_commands.h"

#include "app/application/app_model.h"
#include "app/session/session_workspace.h"
#include "app/updates/app_updates.h"
#include "app/window/terminal_window_controller.h"

#include <algorithm>
#include <array>

namespace app {

namespace {

using enum MenuCommand;
using M = MenuName;
using W = TerminalWindowController;

std::vector<QKeySequence> super(Qt::Key key)
{
    return {QKeySequence(Qt::META | key), QKeySequence(Qt::CTRL | Qt::SHIFT | key)};
}

std::vector<QKeySequence> shiftSuper(Qt::Key key)
{
    return {QKeySequence(Qt::META | Qt::SHIFT | key), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::ALT | key)};
}

const std::vector<MenuItem> &table()
{
    static const std::vector<MenuItem> items = {
        {about, M::application, "About Kestrune", {}},
        {checkForUpdates, M::application, "Check for Updates\u2026", {}},
        {preferences, M::application, "Settings\u2026", {QKeySequence(Qt::META | Qt::Key_Comma)}, true},
        {quit, M::application, "Quit Kestrune", super(Qt::Key_Q), true},

        {newSession, M::file, "New Session\u2026", super(Qt::Key_N)},
        {localTerminal, M::file, "Local Terminal", shiftSuper(Qt::Key_N)},
        {importHostKeys, M::file, "Import Host Keys\u2026", {}, true},
        {importHostCAs, M::file, "Import Host CAs\u2026", {}},
        {importSessions, M::file, "Import Sessions\u2026", {}},
        {exportSessions, M::file, "Export Sessions\u2026", {}},
        {showAppData, M::file, "Show App Data in the file manager", {}, true},
        {printTerminal, M::file, "Print Terminal\u2026", super(Qt::Key_P), true},

        {undo, M::edit, "Undo", super(Qt::Key_Z)},
        {redo, M::edit, "Redo", shiftSuper(Qt::Key_Z)},
        {copy, M::edit, "Copy", super(Qt::Key_C), true},
        {paste, M::edit, "Paste", super(Qt::Key_V)},

        {sshAgent, M::tools, "SSH Agent\u2026", {}},
        {sshKeys, M::tools, "SSH Keys\u2026", {}},
        {fileTransfer, M::tools, "File Transfer\u2026", {}},
        {sftpConsole, M::tools, "SFTP Console", {}},

        {configuration, M::session, "Configuration\u2026", {}},
        {eventLog, M::session, "Event Log\u2026", {}, false, &W::showEventLog},
        {changeSettings, M::session, "Change Settings\u2026", {}},
        {duplicateSession, M::session, "Duplicate Session", {}},
        {repeatKeyExchange, M::session, "Repeat Key Exchange", {}, false, &W::repeatKeyExchange},
        {sendBreak, M::session, "Send Break", {}, false, &W::sendBreak},
        {disconnect, M::session, "Disconnect", {}, false, &W::disconnectSession},
        {restartSession, M::session, "Restart Session", {}},
        {resetTerminal, M::session, "Reset Terminal", {}, true, &W::resetTerminal},
        {clearScrollback, M::session, "Clear Scrollback", super(Qt::Key_K), false, &W::clearScrollback},
        {copyAll, M::session, "Copy All to Clipboard", {}, false, &W::copyAll},

        {minimize, M::window, "Minimize", super(Qt::Key_M)},
        {zoom, M::window, "Zoom", {}},
        {bringAllToFront, M::window, "Bring All to Front", {}, true},

        {help, M::help, "Kestrune Help", {}},
        {support, M::help, "Support Kestrune", {}},
    };
    return items;
}

// Import and export stay closed while another review or a live reconfiguration holds the
// configuration window.
bool importsOpen(const MenuState &s)
{
    return !s.isReconfiguring && !s.hasImportPreview && !s.isReviewingWindowsTrust;
}

} // namespace

std::span<const MenuItem> menuItems() { return table(); }

const MenuItem &menuItem(MenuCommand command)
{
    const auto &items = table();
    return *std::ranges::find(items, command, &MenuItem::command);
}

std::string_view menuTitle(MenuName menu)
{
    static constexpr std::array<std::string_view, 7> titles = {"Kestrune", "File",   "Edit", "Tools",
                                                               "Session",  "Window", "Help"};
    return titles[static_cast<std::size_t>(menu)];
}

bool isPresent(MenuCommand command, const MenuState &state)
{
    return command != checkForUpdates || state.updatesConfigured;
}

bool isEnabled(MenuCommand command, const MenuState &s)
{
    if (!isPresent(command, s))
        return false;
    switch (command) {
    case checkForUpdates: return s.updatesCanCheck;
    case importHostKeys:
    case importHostCAs: return importsOpen(s);
    case importSessions: return importsOpen(s) && !s.hasStorageError;
    case exportSessions: return importsOpen(s) && s.hasConnections;
    case sftpConsole: return s.draftIsSSH && !s.isReconfiguring;
    case printTerminal:
    case eventLog:
    case resetTerminal:
    case clearScrollback:
    case copyAll: return s.hasSession;
    case changeSettings:
    case disconnect: return s.hasSession && s.sessionRunning;
    case duplicateSession: return s.canDuplicateSession;
    case repeatKeyExchange: return s.hasSession && s.canRepeatKeyExchange;
    case sendBreak: return s.hasSession && s.canSendBreak;
    case restartSession: return s.hasTerminalController && s.canReconnect;
    case undo: return s.canUndo;
    case redo: return s.canRedo;
    case minimize:
    case zoom: return s.hasActiveWindow;
    default: return true;
    }
}

MenuState menuState(const AppModel &model, const AppUpdates &updates)
{
    MenuState state;
    if (const TerminalSession *session = model.session()) {
        state.hasSession = true;
        state.sessionRunning = session->isRunning();
        state.canRepeatKeyExchange = session->nativeRequests().canRepeatKeyExchange();
        state.canSendBreak = session->nativeRequests().canSendBreak();
    }
    if (const TerminalWindowController *controller = model.terminalController()) {
        state.hasTerminalController = true;
        state.canReconnect = controller->workspace().canReconnect();
    }
    state.canDuplicateSession = model.canDuplicateSession();
    state.isReconfiguring = model.isReconfiguring();
    state.hasImportPreview = model.importPreview().has_value();
    state.isReviewingWindowsTrust = model.isReviewingWindowsTrust();
    state.hasStorageError = model.storageError().has_value();
    state.hasConnections = !model.connections().empty();
    state.draftIsSSH = model.draft().kind == kit::ConnectionKind::ssh;
    state.updatesConfigured = updates.isConfigured();
    state.updatesCanCheck = updates.canCheck();
    return state;
}

} // namespace app
