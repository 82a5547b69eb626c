/*
 * The local modes (local_modes.h).
 */
#include "app/verification/terminalinput/local_modes.h"

namespace app::verification {

kit::TerminalOptions withLocalModes(kit::TerminalOptions options, std::int64_t echo, std::int64_t edit)
{
    options.setValue(kit::TerminalValue::localecho, echo);
    options.setValue(kit::TerminalValue::localedit, edit);
    return options;
}

kit::TerminalOptions fixtureLocalModes()
{
    return withLocalModes(kit::TerminalOptions(), localModeForceOn, localModeForceOff);
}

} // namespace app::verification
