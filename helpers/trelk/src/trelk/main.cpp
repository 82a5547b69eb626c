/*
 * trelk, the connection helper: reads its command line, environment and stored defaults,
 * resolves the session's settings, picks the protocol backend and runs it in the event loop.
 * Fatal errors (and any other exception) print "FATAL ERROR: ..." on the terminal, and send it
 * as an event line, and end with status 1; the peer's normal close ends with 0; SIGHUP, SIGTERM
 * and SIGINT end the helper at once with status 1, saying so once. The terminal is raw, so a typed
 * Ctrl-C is a byte for the remote side, and a SIGINT comes from another process. The process dumps
 * no core.
 */
#include "helper/command_line.h"
#include "helper/event_client.h"
#include "helper/event_loop.h"
#include "helper/helper_environment.h"
#include "helper/helper_exit.h"
#include "helper/stored_defaults.h"
#include "helper/terminal_io.h"
#include "helper/terminal_output.h"
#include "trelk/raw_backend.h"
#include "trelk/rlogin_backend.h"
#include "trelk/serial_backend.h"
#include "route/session_settings.h"
#include "trelk/ssh_backend.h"
#include "trelk/ssh_session_options.h"
#include "trelk/telnet_backend.h"
#include "trelk/trelk_session.h"

#include <csignal>
#include <memory>
#include <string_view>

namespace {

using helper::Protocol;

constexpr std::string_view endedBySignal = "Connection ended by a signal";

std::unique_ptr<trelk::Backend> makeBackend(const trelk::BackendContext &context)
{
    switch (context.settings.protocol) {
    case Protocol::raw: return std::make_unique<trelk::RawBackend>(context);
    case Protocol::telnet: return std::make_unique<trelk::TelnetBackend>(context);
    case Protocol::rlogin: return std::make_unique<trelk::RloginBackend>(context);
    case Protocol::serial: return std::make_unique<trelk::SerialBackend>(context);
    case Protocol::ssh: return std::make_unique<trelk::SshBackend>(context);
    }
    throw helper::FatalError("Unknown protocol.");
}

int runHelper(int argc, char **argv)
{
    helper::HelperEnvironment env = helper::HelperEnvironment::take();
    helper::CommandLine line = helper::CommandLine::parse(argc, argv);
    helper::StoredDefaults defaults;
    route::SessionSettings settings = route::SessionSettings::resolve(line, env.transport, defaults);
    trelk::SshSessionOptions sshOptions = trelk::SshSessionOptions::resolve(line, env.transport, defaults);

    // Raw until the last byte for the terminal, the fatal line too, has been written.
    helper::TerminalModes modes;
    return helper::runWithEvents(
        env,
        [&](helper::EventLoop &loop, helper::EventClient &events, helper::TerminalOutput &terminal) {
            trelk::TrelkSession session(loop, terminal, settings);
            session.setBackend(makeBackend({loop, events, settings, sshOptions, session}));
            try {
                return session.run();
            } catch (const helper::HelperExit &) {
                if (loop.stopped()) { // a signal (the terminal's hang-up too), not a cancel of the user's
                    // On a line of its own, as the fatal line is: the peer's output may end mid-line.
                    helper::writeToTerminal("\r\n");
                    events.reportEnd(endedBySignal);
                }
                throw;
            }
        },
        {SIGINT, SIGTERM}); // ended as a hang-up ends it
}

} // namespace

int main(int argc, char **argv)
{
    return helper::runHelperMain([&] { return runHelper(argc, argv); });
}
