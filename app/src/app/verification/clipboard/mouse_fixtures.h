/*
 * The mouse and clipboard scenarios' fixtures beside the byte-echo child (core/selftest_support.h):
 * the paste-queue child (one 2 MiB bracketed paste read back and judged), their launch, a
 * private named clipboard bank, the fixture canvas lookup, the exit wait, the drain and the
 * click handed straight to the canvas.
 */
#pragma once

#include "app/session/launch_environment.h"
#include "app/tasks/bounded_wait.h"
#include "app/verification/core/selftest_support.h"
#include "app/tasks/task.h"

#include "kit/records/connection_profile.h"
#include "kit/records/terminal_options.h"

#include <Qt>

#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace app {

class AppModel;
class NamedClipboards;
class TerminalCanvas;
class TerminalSession;

namespace verification {

// The paste-queue child's five-line script for "<prefix>_QUEUE_READY", "_OK" and "_BAD", reading
// ESC[200~, `count` bytes "P" and ESC[201~.
std::string pasteQueueScript(std::string_view prefix, int count);

// `path` with these arguments and title in the model's storage folder, every launch flag off.
LaunchRequest fixtureRequest(const AppModel &model, std::string path, std::vector<std::string> arguments,
                             std::string title);
// A new session with these options launched as asked, then shown in a new terminal window of
// the model. Launch errors pass on unchanged.
TerminalSession &showFixture(AppModel &model, const kit::TerminalOptions &options,
                             const LaunchRequest &request);

// A new, empty named clipboard bank given to the session in place of the process-wide one.
// Sessions keep a raw pointer to their bank and outlive the checks that start them (their
// windows stay open until the run ends), so these banks are never freed.
NamedClipboards &privateNamedClipboards(TerminalSession &session);

// Up to 100 reads 0.025 s apart until the session's whole text holds `marker`, then the current
// terminal window and the session's canvas in it, made key and focused when `focus` is set.
// Throws ProfileError(notReady) when the marker, the window or the canvas is missing.
Task<FixtureView> fixtureCanvas(const AppModel &model, const TerminalSession &session, std::string marker,
                                std::string notReady, bool focus);

// A serial copy of `profile` opened on `device`, which does not exist (close on exit never), and
// awaited until its helper has named the device and ended by itself; answers the ended session.
// ProfileError(notOpened) when the Open failed or left no session, or the fixture's exit error.
Task<TerminalSession *> openOnMissingDevice(AppModel &model, kit::ConnectionProfile profile,
                                            std::string device, std::string notOpened);

// Up to 400 rounds of 25 ms until the session's child is gone; then the session stopped and
// ProfileError `failure` followed by the whole terminal text as it stood.
Task<> waitForFixtureExitReporting(TerminalSession &session, std::string failure);

// The mouse scenarios' bound for untilInputSent.
inline constexpr BoundedWait mouseDrainWait{100, std::chrono::milliseconds(20)};
// Until the engine holds no queued paste and no output for the child, within `wait`; returns
// either way.
Task<> untilInputSent(const TerminalSession &session, BoundedWait wait);
// A press, a move with the button held and a release at the centre of the cell, sent to the
// canvas itself: the middle button for 2, the right button for any other number.
void mousePresetClick(TerminalCanvas &canvas, QWidget &window, int button, int column, int row,
                      Qt::KeyboardModifiers modifiers);

} // namespace verification
} // namespace app
