/*
 * What the clipboard-shortcut checks share: the shortcut switch their mode picks (the Ctrl+Shift
 * C/V choice, or the Insert-key choice), the recording clipboard they put in place of the
 * system's before the first chord, and the wait for a fixture child that ends by itself.
 */
#pragma once

#include "app/tasks/task.h"

#include "kit/records/connection_profile.h"
#include "kit/records/terminal_options.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace app {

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

// Replaces the session's clipboard hooks with ones that record into the returned clipboard.
std::shared_ptr<RecordingClipboard> recordClipboard(TerminalSession &session,
                                                    std::optional<std::string> content);

// Up to 160 rounds of 25 ms and one more test while the session runs or has a child; then the
// session stopped and ProfileError "Clipboard fixture did not exit".
Task<> clipboardWaitForExit(TerminalSession &session);

} // namespace verification
} // namespace app
