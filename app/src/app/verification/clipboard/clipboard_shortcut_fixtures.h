/*
 * What the clipboard-shortcut checks share: the shortcut switch their mode picks (the Ctrl+Shift
 * C/V choice, or the Insert-key choice), the recording clipboard they put in place of the
 * system's before the first chord, the marked text they type a chord over, and the wait for a
 * fixture child that ends by itself.
 */
#pragma once

#include "app/tasks/task.h"

#include "kit/records/connection_profile.h"
#include "kit/records/terminal_options.h"

#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

class TerminalCanvas;
class TerminalSession;

namespace verification {

// The one clipboard-shortcut choice a run toggles: on is the system clipboard, off the
// terminal's own keys.
class ShortcutSwitch {
public:
    explicit ShortcutSwitch(bool insertMode) : insertMode_(insertMode) {}

    bool isOn(const kit::TerminalOptions &options) const;
    bool isOn(const TerminalSession &session) const;
    void set(kit::TerminalOptions &options, bool on) const;
    // Through the profile's terminal options, which start from the defaults when it has none.
    void set(kit::ConnectionProfile &profile, bool on) const;

private:
    bool insertMode_;
};

// The clipboard a check installs on a session: every text copied, every read counted and
// answered with `content`. Held by the session's hooks and the check alike.
struct RecordingClipboard {
    std::optional<std::string> content;
    std::vector<std::string> copies;
    int reads = 0;
};

// What the keyboard checks' clipboard holds: "A", NUL, "B", CR LF and the euro sign, which a
// bracketed paste sends as "AB", CR and the euro sign.
extern const std::string clipboardFixtureText;

// Replaces the session's clipboard hooks with ones that record into the returned clipboard.
std::shared_ptr<RecordingClipboard> recordClipboard(TerminalSession &session,
                                                    std::optional<std::string> content);
// The same into a clipboard already recording for other sessions.
void recordClipboard(TerminalSession &session, const std::shared_ptr<RecordingClipboard> &clipboard);

// The session reconfigured with `options`, its Ctrl+Shift mode set to `mode` first.
void setControlShiftMode(TerminalSession &session, kit::TerminalOptions &options,
                         kit::ClipboardShortcutMode mode);

// `fed` shown as if the child printed it, then a double click and its release on column 2 of
// `row` (zero-based): the word there selected. Answers the stored selection.
std::string selectFedWord(TerminalSession &session, std::string_view fed, int row);

// The fixture's read-back: every piece of `text` between runs of white space that reads whole as
// an unsigned decimal byte, in order; markers and words drop out.
std::vector<int> printedBytes(std::string_view text);

// `marked` as the canvas's composition, as an input method sends it, the cursor after one unit.
void markComposition(TerminalCanvas &canvas, const QString &marked);
// The composition ended with nothing committed, laid out again and the canvas redrawn.
void clearComposition(TerminalCanvas &canvas);

// Up to 160 rounds of 25 ms and one more test while the session runs or has a child; then the
// session stopped and ProfileError "Clipboard fixture did not exit".
Task<> clipboardWaitForExit(TerminalSession &session);

} // namespace verification
} // namespace app
