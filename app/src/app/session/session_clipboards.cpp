/*
 * Where a TerminalSession's pastes come from besides typed text: the clipboard the options give
 * the mouse's paste button, the terminal's own last selection and the named clipboards
 * (NamedClipboards); and copying that selection into a named clipboard. Every paste goes through
 * paste(), so its limits and the one-paste-at-a-time rule hold for all of them.
 */
#include "app/session/input_limits.h"
#include "app/session/terminal_session.h"

#include "kit/base/profile_error.h"
#include "kit/text/unicode_text.h"

#include <tidewell/kx.h>

namespace app {

std::optional<std::string> TerminalSession::localSelection()
{
    const char *text = nullptr;
    std::size_t length = 0;
    if (kx_terminal_local_selection(engine_, InputLimits::selection, &text, &length) != 1) {
        rejectInput(refusalSentence(InputRefusal::selectionTooLarge));
        return std::nullopt;
    }
    return kit::text::utf8(kit::text::scalars(std::string_view(text, length)));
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
