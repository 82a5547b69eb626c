/*
 * The sleeping terminal's model and window (sleeping_terminal.h).
 */
#include "sleeping_terminal.h"

#include "../app/session/session_test_support.h"

#include "app/session/terminal_session.h"
#include "app/window/terminal_host_window.h"
#include "app/window/terminal_window_controller.h"

namespace app_test {

SleepingTerminal::SleepingTerminal()
{
    auto session = std::make_unique<app::TerminalSession>(kit::TerminalOptions{});
    session->launch(launchRequest("/bin/sleep", {"60"}), {});
    model_->replace(std::move(session), nullptr);
}

SleepingTerminal::~SleepingTerminal() { model_->disconnectAll(); }

app::TerminalHostWindow &SleepingTerminal::window() const { return *model_->terminalController()->window(); }

} // namespace app_test
