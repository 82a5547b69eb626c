/*
 * The steps of the terminal-input check group (terminal_input_checks.cpp), each in a file of its
 * own: the composition model, the chord fixture that the configuration-window keys work beside,
 * the raw chords and committed text it measures, the editor and the pager. They report through
 * the group's check and throw what ends the group.
 */
#pragma once

#include "app/tasks/task.h"
#include "app/verification/core/check.h"

#include <QPointer>

#include <string>

namespace app {

class AppModel;
class TerminalCanvas;
class TerminalSession;
class TerminalWindowController;

namespace verification {

// composition_model_checks.cpp: eleven checks on a composition that belongs to no view.
void compositionModelChecks(const Check &check);

// The chord fixture: a shell in raw mode waiting in od for the bytes typed into its window.
struct ChordFixture {
    QPointer<TerminalSession> session;
    QPointer<TerminalWindowController> controller;
    QPointer<TerminalCanvas> canvas;
};

// raw_input_checks.cpp: the fixture started in the current terminal window, its marker awaited,
// its canvas found ("Missing native chord canvas"), then the configuration window reset with a
// blank SSH draft.
Task<ChordFixture> startChordFixture(AppModel &model);
// Then, with the fixture's canvas focused again: an abandoned composition, Control-C, Escape and
// Return, a committed composition, the bytes od printed; the fixture stopped.
Task<> rawInputChecks(const Check &check, const ChordFixture &fixture);

// configuration_keyboard_checks.cpp: Tab and Shift-Tab, Return and Escape in the configuration
// window, one Return opening one serial window, which is closed again; ends with the fixture's
// window key and its canvas focused. "Missing Configuration shortcut fixture" without the window.
Task<> configurationKeyboardChecks(AppModel &model, const Check &check, const ChordFixture &fixture);

// editor_checks.cpp: vim in a session of no window, typed Unicode saved byte for byte after a
// resize. "Vim fixture did not enter its full-screen editor." when it never draws.
Task<> editorChecks(AppModel &model, const Check &check);

// pager_checks.cpp: less over a fixture file, its first page, its end after a resize, its exit.
Task<> pagerChecks(AppModel &model, const Check &check);

// tmux_input_checks.cpp: the multiplexer at `binary` under two terminal windows in turn: its
// split, Unicode, accessible text, resize, pane move, copy mode, detach and reattach. Refuses a
// path that is not an absolute executable before anything is written or started; every way out
// after the first client's start stops both clients and kills the server.
Task<> tmuxInputChecks(AppModel &model, std::string binary, const Check &check);

} // namespace verification
} // namespace app
