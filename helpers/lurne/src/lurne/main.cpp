/*
 * lurne, the SFTP console: reads its command line (the identity options, then the host),
 * environment and stored defaults, connects on the SSH route every helper shares, with the
 * host-key checks and the prompts of the login, and runs the console on its terminal. Exit
 * status 0 at quit or the end of input; a refusal or a lost connection is a "FATAL ERROR:"
 * line and an event line, with status 1; SIGHUP, SIGTERM and a Ctrl-C before the prompt end it
 * at once with status 1, at any point of its life, saying so; a Ctrl-C that must not leave the
 * console going (a script's, or at a question the application still shows) ends it with status
 * 1 once its cancel is done. The process dumps no core.
 */
#include "helper/command_line.h"
#include "helper/event_client.h"
#include "helper/event_loop.h"
#include "helper/helper_environment.h"
#include "helper/helper_exit.h"
#include "helper/stored_defaults.h"
#include "lurne/console.h"
#include "route/session_settings.h"
#include "vosk/shown_text.h"

#include <csignal>

namespace {

int runHelper(int argc, char **argv)
{
    helper::HelperEnvironment env = helper::HelperEnvironment::take();
    helper::CommandLine line = helper::CommandLine::parse(argc, argv, helper::Grammar::console);
    helper::StoredDefaults defaults;
    route::SessionSettings settings = route::SessionSettings::resolve(line, env.transport, defaults);

    // Ended as a hang-up ends it, but for Ctrl-C at the prompt (Console::run).
    return helper::runWithEvents(
        env,
        [&](helper::EventLoop &loop, helper::EventClient &events, helper::TerminalOutput &terminal) {
            return vosk::withShownFailures(
                [&] { return lurne::Console(loop, events, terminal, settings).run(); });
        },
        {SIGINT, SIGTERM});
}

} // namespace

int main(int argc, char **argv)
{
    return helper::runHelperMain([&] { return runHelper(argc, argv); });
}
