/*
 * The menu table: which items can be chosen in each situation (every item checked in every
 * case, so a rule that leaks into another item shows), the presence of "Check for Updates…",
 * and the shortcuts with their Ctrl+Shift stand-ins.
 */
#include "../qt_application.h"

#include "app/shell/menu_commands.h"

#include <gtest/gtest.h>

#include <QList>

#include <functional>
#include <set>

namespace {

using app::MenuCommand;
using app::MenuState;
using enum MenuCommand;

// Enabled with nothing open: no session, no window, no saved session, no update feed.
const std::set<MenuCommand> alwaysOn = {
    about,    preferences, quit,         newSession,    localTerminal,   showAppData, copy,   paste,
    sshAgent, sshKeys,     fileTransfer, configuration, bringAllToFront, help,        support};
const std::set<MenuCommand> importItems = {importHostKeys, importHostCAs, importSessions};

std::set<MenuCommand> with(std::set<MenuCommand> base, std::initializer_list<MenuCommand> more)
{
    base.insert(more);
    return base;
}

struct Case {
    const char *name;
    std::function<void(MenuState &)> set;
    std::set<MenuCommand> enabled;
};

TEST(MenuCommands, EachSituationEnablesExactlyItsItems)
{
    const std::set<MenuCommand> idle = with(alwaysOn, {importHostKeys, importHostCAs, importSessions});
    const auto endedSession = [](MenuState &s) {
        s.hasSession = true;
        s.hasTerminalController = true;
    };
    const std::vector<Case> cases = {
        {"nothing open", [](MenuState &) {}, idle},
        {"SSH draft", [](MenuState &s) { s.draftIsSSH = true; }, with(idle, {sftpConsole})},
        {"saved sessions", [](MenuState &s) { s.hasConnections = true; }, with(idle, {exportSessions})},
        {"running session",
         [](MenuState &s) {
             s.hasSession = s.sessionRunning = s.hasTerminalController = true;
             s.canRepeatKeyExchange = s.canSendBreak = true;
         },
         with(idle, {printTerminal, eventLog, changeSettings, repeatKeyExchange, sendBreak, disconnect,
                     resetTerminal, clearScrollback, copyAll})},
        {"ended session, rekey and Break left over",
         [&](MenuState &s) {
             endedSession(s);
             s.canRepeatKeyExchange = s.canSendBreak = false;
         },
         with(idle, {printTerminal, eventLog, resetTerminal, clearScrollback, copyAll})},
        {"ended session that can reconnect",
         [&](MenuState &s) {
             endedSession(s);
             s.canReconnect = true;
         },
         with(idle, {printTerminal, eventLog, resetTerminal, clearScrollback, copyAll, restartSession})},
        {"a window that can reconnect but no current session",
         [](MenuState &s) { s.hasTerminalController = s.canReconnect = true; }, with(idle, {restartSession})},
        {"duplicable", [](MenuState &s) { s.canDuplicateSession = true; }, with(idle, {duplicateSession})},
        {"rekey without a session", [](MenuState &s) { s.canRepeatKeyExchange = s.canSendBreak = true; },
         idle},
        {"reconfiguring", [](MenuState &s) { s.isReconfiguring = s.draftIsSSH = s.hasConnections = true; },
         alwaysOn},
        {"session import under review",
         [](MenuState &s) { s.hasImportPreview = s.hasConnections = s.draftIsSSH = true; },
         with(alwaysOn, {sftpConsole})},
        {"Windows trust under review",
         [](MenuState &s) { s.isReviewingWindowsTrust = s.hasConnections = true; }, alwaysOn},
        {"unreadable sessions file", [](MenuState &s) { s.hasStorageError = s.hasConnections = true; },
         with(alwaysOn, {importHostKeys, importHostCAs, exportSessions})},
        {"update feed, updater cannot check", [](MenuState &s) { s.updatesConfigured = true; }, idle},
        {"update feed, updater ready", [](MenuState &s) { s.updatesConfigured = s.updatesCanCheck = true; },
         with(idle, {checkForUpdates})},
        {"no update feed but a stray can-check", [](MenuState &s) { s.updatesCanCheck = true; }, idle},
        {"undo and redo", [](MenuState &s) { s.canUndo = s.canRedo = true; }, with(idle, {undo, redo})},
        {"an active window", [](MenuState &s) { s.hasActiveWindow = true; }, with(idle, {minimize, zoom})},
    };
    for (const Case &c : cases) {
        MenuState state;
        c.set(state);
        for (const app::MenuItem &item : app::menuItems())
            EXPECT_EQ(app::isEnabled(item.command, state), c.enabled.contains(item.command))
                << c.name << ": " << item.title;
    }
}

TEST(MenuCommands, CheckForUpdatesExistsOnlyWithAFeed)
{
    MenuState state;
    state.updatesCanCheck = true;
    EXPECT_FALSE(app::isPresent(checkForUpdates, state));
    state.updatesConfigured = true;
    EXPECT_TRUE(app::isPresent(checkForUpdates, state));
    for (const app::MenuItem &item : app::menuItems())
        EXPECT_TRUE(app::isPresent(item.command, MenuState{}) || item.command == checkForUpdates)
            << item.title;
}

TEST(MenuCommands, SuperShortcutsAlsoAnswerToControlShift)
{
    const std::vector<std::pair<MenuCommand, std::vector<QKeySequence>>> expected = {
        {newSession, {QKeySequence("Meta+N"), QKeySequence("Ctrl+Shift+N")}},
        {localTerminal, {QKeySequence("Meta+Shift+N"), QKeySequence("Ctrl+Shift+Alt+N")}},
        {printTerminal, {QKeySequence("Meta+P"), QKeySequence("Ctrl+Shift+P")}},
        {copy, {QKeySequence("Meta+C"), QKeySequence("Ctrl+Shift+C")}},
        {paste, {QKeySequence("Meta+V"), QKeySequence("Ctrl+Shift+V")}},
        {clearScrollback, {QKeySequence("Meta+K"), QKeySequence("Ctrl+Shift+K")}},
    };
    for (const auto &[command, shortcuts] : expected)
        EXPECT_EQ(app::menuItem(command).shortcuts, shortcuts) << app::menuItem(command).title;

    // Of the application's own items only those six have shortcuts.
    const std::set<MenuCommand> standard = {quit, preferences, undo, redo, minimize};
    int withShortcuts = 0;
    for (const app::MenuItem &item : app::menuItems())
        if (!item.shortcuts.empty() && !standard.contains(item.command))
            ++withShortcuts;
    EXPECT_EQ(withShortcuts, 6);
}

TEST(MenuCommands, NoItemTakesTheStandardClipboardChords)
{
    // Qt's standard copy and paste bindings on X11 include the Insert chords, which belong to
    // the terminal's clipboard settings. The platform's theme gives them.
    app_test::ensureApplication();
    QList<QKeySequence> standard = QKeySequence::keyBindings(QKeySequence::Copy);
    for (const QKeySequence &key : QKeySequence::keyBindings(QKeySequence::Paste))
        standard.push_back(key);
    standard.push_back(QKeySequence("Ctrl+C"));
    standard.push_back(QKeySequence("Ctrl+V"));
    for (const app::MenuItem &item : app::menuItems())
        for (const QKeySequence &key : item.shortcuts)
            for (const QKeySequence &taken : standard)
                EXPECT_NE(key, taken) << item.title;
}

} // namespace
