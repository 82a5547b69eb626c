/*
 * The launch of a fixture session and the wait for the host-key question it should raise, which
 * the host-key scenarios share: the question is the session's pending request together with the
 * sheet its window shows for it, read as they stand once the wait ends.
 */
#pragma once

#include "app/tasks/bounded_wait.h"
#include "app/tasks/task.h"
#include "app/verification/core/sheet_buttons.h"

#include "kit/records/connection_profile.h"

#include <string_view>

namespace app {
class AppModel;
class PromptSheet;
class TerminalWindowController;
} // namespace app

namespace kit {
struct SSHHostKeyRequest;
}

namespace app::verification {

// Connects `profile` as a new window; ProfileError `failed` when the model refuses it or leaves
// no current terminal window.
TerminalWindowController &launchFixtureSession(AppModel &model, const kit::ConnectionProfile &profile,
                                               std::string_view failed);

struct HostKeyQuestion {
    PromptSheet *alert = nullptr;
    const kit::SSHHostKeyRequest *request = nullptr;

    // A sheet is shown and the request's algorithm names `algorithm` (case-sensitive).
    bool asksAbout(std::string_view algorithm) const;
};

// The window's session's pending request and the window's verification sheet, now.
HostKeyQuestion hostKeyQuestion(TerminalWindowController &window);

// 300 rounds 20 ms apart, sleeping only while the request or its sheet is missing; then the
// question as it stands.
Task<HostKeyQuestion> awaitHostKeyQuestion(TerminalWindowController &window, WaitSleep sleep);

} // namespace app::verification
