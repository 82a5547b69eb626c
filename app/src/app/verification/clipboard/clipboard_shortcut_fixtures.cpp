/*
 * The clipboard-shortcut checks' shared pieces (clipboard_shortcut_fixtures.h).
 */
#include "app/verification/clipboard/clipboard_shortcut_fixtures.h"

#include "app/canvas/mouse_routing.h"
#include "app/canvas/terminal_canvas.h"
#include "app/session/terminal_session.h"
#include "app/verification/core/selftest_support.h"

#include <QCoreApplication>
#include <QInputMethodEvent>

#include <charconv>
#include <cstdint>

namespace app::verification {

using namespace std::chrono_literals;

const std::string clipboardFixtureText("A\0B\r\n\xE2\x82\xAC", 8);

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
    recordClipboard(session, clipboard);
    return clipboard;
}

void recordClipboard(TerminalSession &session, const std::shared_ptr<RecordingClipboard> &clipboard)
{
    session.clipboardWriter = [clipboard](const std::string &text) { clipboard->copies.push_back(text); };
    session.clipboardReader = [clipboard] {
        ++clipboard->reads;
        return clipboard->content;
    };
}

void setControlShiftMode(TerminalSession &session, kit::TerminalOptions &options,
                         kit::ClipboardShortcutMode mode)
{
    options.controlShiftClipboardMode = mode;
    session.reconfigure(options);
}

std::string selectFedWord(TerminalSession &session, std::string_view fed, int row)
{
    session.feed(fed);
    session.mouse(EngineMouse::doubleClick, EngineMouse::left, 2, row, Qt::NoModifier);
    session.mouse(EngineMouse::release, EngineMouse::left, 2, row, Qt::NoModifier);
    return session.copy(false);
}

std::vector<int> printedBytes(std::string_view text)
{
    std::vector<int> bytes;
    for (const std::string &piece : whitespacePieces(text)) {
        std::uint8_t value = 0;
        const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
        if (error == std::errc() && end == piece.data() + piece.size())
            bytes.push_back(value);
    }
    return bytes;
}

void markComposition(TerminalCanvas &canvas, const QString &marked)
{
    QInputMethodEvent composing(marked, {QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, 1, 1)});
    QCoreApplication::sendEvent(&canvas, &composing);
}

void clearComposition(TerminalCanvas &canvas)
{
    markComposition(canvas, QString());
    canvas.prepareComposition();
    canvas.update();
}

Task<> clipboardWaitForExit(TerminalSession &session)
{
    Task<> waiting = waitForChildEndOrStop(session, {160, 25ms}, "Clipboard fixture did not exit");
    co_await waiting;
}

} // namespace app::verification
