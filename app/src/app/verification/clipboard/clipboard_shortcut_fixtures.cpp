/*
 * The clipboard-shortcut checks' shared pieces (clipboard_shortcut_fixtures.h).
 */
#include "app/verification/clipboard/clipboard_shortcut_fixtures.h"

#include "app/session/terminal_session.h"
#include "app/verification/core/selftest_support.h"

namespace app::verification {

using namespace std::chrono_literals;

bool ShortcutSwitch::isOn(const kit::TerminalOptions &options) const
{
    return insertMode_ ? options.insertCopyPaste() : options.controlShiftCopyPaste();
}

bool ShortcutSwitch::isOn(const TerminalSession &session) const { return isOn(session.options()); }

void ShortcutSwitch::set(kit::TerminalOptions &options, bool on) const
{
    if (insertMode_)
        options.setInsertCopyPaste(on);
    else
        options.setControlShiftCopyPaste(on);
}

void ShortcutSwitch::set(kit::ConnectionProfile &profile, bool on) const
{
    kit::TerminalOptions options = profile.terminalOptions();
    set(options, on);
    profile.setTerminalOptions(std::move(options));
}

std::shared_ptr<RecordingClipboard> recordClipboard(TerminalSession &session,
                                                    std::optional<std::string> content)
{
    auto clipboard = std::make_shared<RecordingClipboard>();
    clipboard->content = std::move(content);
    session.clipboardWriter = [clipboard](const std::string &text) { clipboard->copies.push_back(text); };
    session.clipboardReader = [clipboard] {
        ++clipboard->reads;
        return clipboard->content;
    };
    return clipboard;
}

Task<> clipboardWaitForExit(TerminalSession &session)
{
    Task<> waiting = waitForChildEndOrStop(session, {160, 25ms}, "Clipboard fixture did not exit");
    co_await waiting;
}

} // namespace app::verification
