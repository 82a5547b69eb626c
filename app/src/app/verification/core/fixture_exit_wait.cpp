/*
 * The fixture scenarios' exit wait (fixture_exit_wait.h).
 */
#include "app/verification/core/fixture_exit_wait.h"

#include "app/session/terminal_session.h"
#include "app/verification/core/selftest_support.h"

#include "kit/base/profile_error.h"

namespace app::verification {

using namespace std::chrono_literals;

Task<> mousePresetWait(TerminalSession &session)
{
    Task<> waiting = waitForChildEnd(session, {200, 25ms});
    co_await waiting;
    if (session.isRunning() || session.hasChildProcess()) {
        session.stop();
        throw kit::ProfileError("Mouse fixture did not exit");
    }
}

} // namespace app::verification
