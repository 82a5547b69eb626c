/*
 * What the named and the selection clipboard suites share: the counters of system clipboard
 * calls their fixture sessions make, the word selection a double click makes, the four clipboard
 * chords sent as key presses the window must take, the fixture shown with its canvas focused and
 * its calls counted, the bound of the wait for a paste to leave the engine, and the shortcut paste over
 * a queued 2 MiB paste.
 */
#pragma once

#include "app/session/launch_environment.h"
#include "app/tasks/bounded_wait.h"
#include "app/tasks/task.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/synthetic_input.h"

#include "kit/records/terminal_options.h"

#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace app {

class AppModel;
class TerminalSession;

namespace verification {

// Every system clipboard call of the sessions counted on; a read answers `readText`, so it would
// also show in what the child receives. Sessions keep the callbacks, so the counters must
// outlive them.
struct SystemClipboardCalls {
    std::string readText;
    int reads = 0;
    int writes = 0;

    bool none() const { return reads == 0 && writes == 0; }
    void countOn(TerminalSession &session);
};

// A double click and its release on column 1 of the (zero-based) row: the word there selected,
// through the session's own mouse path.
void selectWordAtColumnOne(TerminalSession &session, int row);

// The clipboard chords, as the keyboard sends them.
KeyEvent controlShiftChord(int keyCode);
KeyEvent controlInsertChord();
KeyEvent shiftInsertChord();
// The chord delivered to the window, which must take it; else ProfileError(notTaken).
void sendTakenChord(QWidget &window, const KeyEvent &chord, std::string_view notTaken);

// A suite's sentences for a fixture that is not shown: the marker, window or canvas missing; the
// canvas refusing the focus.
struct FixtureRefusals {
    std::string notReady;
    std::string cannotFocus;
};

struct CountedFixture {
    TerminalSession *session = nullptr;
    FixtureView view;
};

// A new session under `options` launched as asked and shown in a new terminal window; once its
// marker is on the screen the window key and front, its canvas the focus, and then its system
// clipboard calls counted. Launch errors pass on unchanged.
Task<CountedFixture> showCountedFixture(AppModel &model, SystemClipboardCalls &calls,
                                        kit::TerminalOptions options, LaunchRequest request,
                                        std::string marker, FixtureRefusals refusals);

// The shortcut suites' bound for untilInputSent (mouse_fixtures.h).
inline constexpr BoundedWait pasteSentWait{40, std::chrono::milliseconds(25)};

// A paste-queue child under a shortcut mode whose paste chord is refused over a queued 2 MiB
// bracketed paste; its own copy chords, sent first, must not disturb the queue.
struct QueuedPasteCheck {
    kit::TerminalOptions options;
    std::string prefix; // of the child's markers: "<prefix>_QUEUE_READY", "_OK", "_BAD"
    std::string title;
    std::vector<KeyEvent> chords; // the paste chord last
    FixtureRefusals refusals;
    std::string notTaken; // a chord not taken
    std::string unguarded; // the paste chord left no overlap refusal
    std::string damaged; // the payload did not arrive whole, or the system clipboard was called
    std::string notExited; // followed by the terminal text
};

// The child's screen "QUEUE_SELECTION" selected, the 2 MiB pasted, the chords sent; the refusal
// must name "Previous input" and the child must report the payload whole. Throws the check's
// sentences.
Task<> shortcutPasteOverQueuedPaste(AppModel &model, SystemClipboardCalls &calls, QueuedPasteCheck check);

// The byte values of `bytes`, as the byte-echo child prints them.
std::vector<int> byteValues(std::string_view bytes);

} // namespace verification
} // namespace app
