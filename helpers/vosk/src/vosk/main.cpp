/*
 * vosk, the copy helper: reads its command line, operands, environment and stored defaults
 * before anything connects, opens the SSH route every helper shares (directly, through a proxy
 * or a jump host, with the host-key checks and the prompts of the login), starts SFTP and
 * uploads or downloads. Exit status 0 exactly when the whole copy succeeded; a refusal or
 * failure is a "FATAL ERROR:" line on the terminal and an event line, with status 1, whatever
 * the server named in it shown safely; SIGINT (Ctrl-C on its terminal), SIGTERM or SIGHUP ends
 * the run at once with status 1, after a kept partial copy recorded what is durable, and says
 * the copy was cancelled, unless the copy had already succeeded: a download whose every file is
 * kept, or any copy once only its terminal and event channel are waited for, ends with status 0
 * and says nothing of a cancel. The process dumps no core.
 */
#include "helper/command_line.h"
#include "helper/event_client.h"
#include "helper/event_loop.h"
#include "helper/helper_environment.h"
#include "helper/helper_exit.h"
#include "helper/stored_defaults.h"
#include "route/session_settings.h"
#include "vosk/copy_cancel.h"
#include "vosk/copy_request.h"
#include "vosk/download.h"
#include "vosk/partial_transfer.h"
#include "vosk/shown_text.h"
#include "vosk/sftp_connection.h"
#include "vosk/upload.h"

#include <csignal>
#include <optional>

namespace {

void transfer(vosk::RemoteFiles &remote, const vosk::CopyRequest &request, const vosk::CopyOptions &options,
              vosk::PartialTransfer *partial)
{
    try {
        if (request.direction == vosk::Direction::upload)
            vosk::upload(remote, request, options, partial);
        else
            vosk::download(remote, request, options, partial);
    } catch (...) {
        if (partial)
            partial->interrupted();
        throw;
    }
    if (partial)
        partial->completed();
}

void copy(helper::EventLoop &loop, helper::EventClient &events, const route::SessionSettings &settings,
          const vosk::CopyRequest &request, const vosk::CopyOptions &options, vosk::PartialTransfer *partial)
{
    try {
        vosk::SftpConnection connection(loop, events, settings);
        transfer(connection.files(), request, options, partial);
    } catch (const helper::HelperExit &) {
        if (loop.stopped()) // by a signal, not a prompt the user cancelled
            vosk::tellCancelled(events, vosk::copyCancelled);
        throw;
    }
}

// The resume pair of the command line: a partial copy kept, or one continued from its record,
// which is read and checked before anything connects.
std::optional<vosk::PartialTransfer> partialTransfer(const helper::CommandLine &line,
                                                     const vosk::CopyRequest &request)
{
    if (!line.resumeFile && !line.keepPartialFile)
        return std::nullopt;
    if (line.recursive || request.sources.size() != 1)
        throw helper::FatalError("A partial transfer is kept for one file only, without -r.");
    if (line.keepPartialFile)
        return vosk::PartialTransfer(*line.keepPartialFile, std::nullopt);
    return vosk::PartialTransfer(*line.resumeFile, vosk::ResumeRecord::load(*line.resumeFile));
}

int runHelper(int argc, char **argv)
{
    helper::HelperEnvironment env = helper::HelperEnvironment::take();
    helper::CommandLine line = helper::CommandLine::parse(argc, argv, helper::Grammar::copy);
    vosk::CopyRequest request = vosk::CopyRequest::fromOperands(line.operands);
    std::optional<vosk::PartialTransfer> partial = partialTransfer(line, request);
    line.host = request.host;
    helper::StoredDefaults defaults;
    route::SessionSettings settings = route::SessionSettings::resolve(line, env.transport, defaults);

    return helper::runWithEvents(
        env,
        [&](helper::EventLoop &loop, helper::EventClient &events, helper::TerminalOutput &) {
            return vosk::withShownFailures([&] {
                copy(loop, events, settings, request, {line.recursive, line.preserveTimes},
                     partial ? &*partial : nullptr);
                return 0;
            });
        },
        {SIGINT, SIGTERM}); // ended as a hang-up ends it
}

} // namespace

int main(int argc, char **argv)
{
    return helper::runHelperMain([&] { return runHelper(argc, argv); });
}
