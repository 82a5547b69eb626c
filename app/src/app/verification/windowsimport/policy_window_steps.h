/*
 * What the imported resize-policy checks (the resize lock and the Zoom policy) share: the serial
 * 80 x 24 session their exports hold, a saved
 * title and an unsaved policy edit that Load must discard, the window the opened session is in,
 * the edge-resize style the policy gives it, the user's resize with its settle and layout, and
 * the session stopped on every way out.
 */
#pragma once

#include "app/tasks/task.h"
#include "app/verification/core/registry_export.h"

#include "kit/records/terminal_options.h"

#include <QPointer>
#include <QScopeGuard>
#include <QSize>

#include <cstdint>
#include <string>

class QWidget;

namespace app {

class AppModel;
class TerminalCanvas;
class TerminalHostWindow;
class TerminalSession;
class TerminalWindowController;

namespace verification {

// A serial session on "COM7" (which the preview binds to the fixture) with this LockSize, 80
// columns and 24 rows.
RegistrySection lockSizeSection(std::string name, std::uint32_t lockSize);

// The draft's window title set to `title` and saved; then its resize policy changed to
// `unsaved`, not saved, and the saved session loaded over that edit.
void saveTitleThenLoadOver(AppModel &model, std::string title, kit::TerminalResizePolicy unsaved);

// The model's current session, controller and host window; each null where missing.
struct CurrentTerminal {
    QPointer<TerminalSession> session;
    TerminalWindowController *controller = nullptr;
    TerminalHostWindow *window = nullptr;
};
CurrentTerminal currentTerminal(const AppModel &model);

// The window resizable, and its zoom button enabled, exactly when it is not locked.
bool edgeResizeStyleIs(const TerminalHostWindow &window, bool locked);

// The size of the font the canvas draws in now, fitted or configured.
double drawnFontSize(const TerminalCanvas &canvas);

// A resize the user makes to `frame` (top-left kept), 0.15 s to settle, then the layout every
// measurement starts from. Nothing when the window has gone.
Task<> resizeAndSettle(QPointer<QWidget> window, QSize frame);

// The session stopped when the guard goes, unless it has gone first.
inline auto stopOnExit(QPointer<TerminalSession> session)
{
    return qScopeGuard([session] {
        if (session)
            session->stop();
    });
}

} // namespace verification
} // namespace app
