/*
 * Where a TerminalSession's pastes come from besides typed text: the clipboard the options give
 * the mouse's paste button, the terminal's own last selection and the named clipboards
 * (NamedClipboards); and copying that selection into a named clipboard. Every paste goes through
 * paste(), so its limits and the one-paste-at-a-time rule hold for all of them.
 */
#include "app/session/input_limits.h"
#include "app/session/terminal_session.h"

#include "kit/base/profile_error.h"

namespace app {

std::optional<std::string> TerminalSession::localSelection()
{
    std::optional<std::string> selection = screen_->localSelection(InputLimits::selection);
    if (!selection)
        rejectInput(refusalSentence(InputRefusal::selectionTooLarge));
    return selection;
}

void TerminalSession::pasteFromMouseClipboard()
{
    if (!isRunning_)
        return;
    switch (options_.mousePasteTarget) {
    case kit::MousePasteTarget::none: return;
    case kit::MousePasteTarget::system:
        // An empty clipboard text still goes to paste(), which may refuse it like any other.
        if (clipboardReader)
            if (const std::optional<std::string> text = clipboardReader())
                paste(*text);
        return;
    case kit::MousePasteTarget::selection: pasteFromSelectionClipboard(); return;
    case kit::MousePasteTarget::named: pasteFromNamedClipboard(options_.mousePasteName); return;
    }
}

void TerminalSession::pasteFromSelectionClipboard()
{
    if (!isRunning_)
        return;
    if (const std::optional<std::string> selection = localSelection(); selection && !selection->empty())
        paste(*selection);
}

void TerminalSession::pasteFromNamedClipboard(const std::string &name)
{
    if (!isRunning_)
        return;
    std::optional<std::string> text;
    try {
        text = namedClipboards->bank.read(name);
    } catch (const kit::ProfileError &error) {
        rejectInput(error.errorDescription());
        return;
    }
    if (text && !text->empty())
        paste(*text);
}

void TerminalSession::copyToNamedClipboard(const std::string &name)
{
    const std::optional<std::string> selection = localSelection();
    if (!selection || selection->empty())
        return;
    try {
        namedClipboards->bank.write(*selection, name);
    } catch (const kit::ProfileError &error) {
        rejectInput(error.errorDescription());
        return;
    }
    clearInputError();
    screen_->announce();
}

} // namespace app
