/*
 * The terminal windows' host interface (terminal_window_host.h): its meta-object and vtable live
 * here.
 */
#include "app/window/terminal_window_host.h"

namespace app {

TerminalWindowHost::~TerminalWindowHost() = default;

} // namespace app
