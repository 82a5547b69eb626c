/*
 * The mouse paste-target routing checks on fixture children with private named clipboards:
 * where a mouse paste takes its text from, byte for byte, beside the physical reports, the menu
 * paste and the missing, empty and ended paths (mouseTargetInput, declared in
 * core/suite_entries.h for other families); the refusal over a queued 2 MiB paste
 * (mouseTargetQueue); and the fixture's window and canvas (mouseTargetCanvas).
 */
#pragma once

#include "app/tasks/task.h"
#include "app/verification/clipboard/mouse_fixtures.h"

#include "kit/records/terminal_choices.h"

#include <string>

namespace app {

class AppModel;
class TerminalSession;

namespace verification {

// What one mouse paste from the target sends with bracketed paste on: nothing for none, else
// the bracketed system text, the selected "MOUSE_SELECTION" or the named "NAMED_€".
std::string mouseTargetPaste(kit::MousePasteTarget target);
// What mouseTargetInput's child must read: the four SGR reports of a middle and a right click,
// two mouse pastes, the menu's system paste and "Q".
std::string mouseTargetBytes(kit::MousePasteTarget target);

// The fixture canvas lookup, made key and focused; ProfileError "Mouse target fixture not
// ready".
Task<FixtureView> mouseTargetCanvas(const AppModel &model, const TerminalSession &session,
                                    std::string marker);

// A 2 MiB paste queued on the paste-queue child, a second paste and a right-button mouse paste
// refused over it with only the target's clipboard read, the payload arriving whole; prints its
// PASS line. Throws ProfileError, or a launch or wait error unchanged.
Task<> mouseTargetQueue(AppModel &model, kit::MousePasteTarget target);

} // namespace verification
} // namespace app
