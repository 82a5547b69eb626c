/*
 * vosk, the copy helper: reads its command line, operands, environment and stored defaults
 * before anything connects, opens the SSH route every helper shares (directly, through a proxy
 * or a jump host, with the host-key checks and the prompts of the login), starts SFTP and
 * uploads or downloads. Exit status 0 exactly when the whole copy succeeded; a refusal or
 * failure is a "FATAL ERROR:" line on the terminal and an event line, with status 1; SIGHUP ends
 * the run at once. The process dumps no core.
 */
#include "helper/command_line.h"
#include "helper/event_client.h"
#include "helper/event_loop.h"
#include "helper/helper_environment.h"
#include "helper/helper_exit.h"
#include "helper/stored_defaults.h"
#include "route/session_settings.h"
#include "route/ssh_login.h"
#include "route/ssh_route.h"
#include "vosk/copy_request.h"
#include "vosk/download.h"
#include "vosk/link_keepalive.h"
#include "vosk/remote_files.h"
#include "vosk/upload.h"

#include <algorithm>
#include <csignal>

namespace {

void copy(helper::EventLoop &loop, helper::EventClient &events, const route::SessionSettings &settings,
          const vosk::CopyRequest &request, const vosk::CopyOptions &options)
{
    route::SshStream stream = route::openSshStream(loop, events, settings);
    route::SshLoginResult login = route::loginSsh(
        loop, events, settings.ssh, route::destinationEndpoint(settings), stream.fd, stream.firstBytes);
    route::SshLink &link = *login.link;
    link.onEvent([](ssh::Event &event) {
        if (auto *closed = std::get_if<ssh::event::Closed>(&event))
            throw helper::FatalError(route::closedSentence(*closed));
    });
    vosk::LinkKeepalive keepalive(link, std::chrono::seconds(std::max(0, settings.keepaliveSeconds)));
    vosk::RemoteFiles remote(loop, link);
    if (request.direction == vosk::Direction::upload)
        vosk::upload(remote, request, options);
    else
        vosk::download(remote, request, options);
}

int runHelper(int argc, char **argv)
{
    helper::HelperEnvironment env = helper::HelperEnvironment::take();
    helper::CommandLine line = helper::CommandLine::parse(argc, argv, helper::Grammar::copy);
    vosk::CopyRequest request = vosk::CopyRequest::fromOperands(line.operands);
    if (line.resumeFile)
        throw helper::FatalError("Resuming a transfer is not supported yet.");
    line.host = request.host;
    helper::StoredDefaults defaults;
    route::SessionSettings settings = route::SessionSettings::resolve(line, env.transport, defaults);

    helper::EventLoop loop;
    loop.onSignal(SIGHUP, [&loop] { loop.stop(1); });
    helper::EventClient events(loop, env.eventDescriptor, env.native);
    try {
        copy(loop, events, settings, request, {line.recursive, line.preserveTimes});
        events.drain(std::chrono::seconds(1));
        return 0;
    } catch (const helper::FatalError &error) {
        events.log(error.what());
        events.drain(std::chrono::seconds(1));
        throw;
    }
}

} // namespace

int main(int argc, char **argv)
{
    return helper::runHelperMain([&] { return runHelper(argc, argv); });
}
