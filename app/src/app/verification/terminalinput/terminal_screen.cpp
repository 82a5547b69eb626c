/*
 * The screen text of a session (terminal_screen.h).
 */
#include "app/verification/terminalinput/terminal_screen.h"

#include "app/session/terminal_screen_view.h"
#include "app/session/terminal_session.h"
#include "app/verification/core/selftest_support.h"

#include <cstring>

namespace app::verification {

std::string terminalScreen(const TerminalSession &session)
{
    TerminalScreenView &screen = session.screen();
    screen.render();
    std::string text;
    for (int row = 0; row < screen.rows(); ++row) {
        if (row > 0)
            text += '\n';
        for (int column = 0; column < screen.columns(); ++column) {
            const kx_cell *cell = screen.cell(column, row);
            if (cell && cell->width >= 1)
                text.append(cell->text, ::strnlen(cell->text, sizeof cell->text));
        }
    }
    return text;
}

Task<> waitForScreenText(const TerminalSession &session, std::string_view text, BoundedWait wait)
{
    Task<> waiting = waitForText([&session] { return terminalScreen(session); }, text, wait);
    co_await waiting;
}

} // namespace app::verification
