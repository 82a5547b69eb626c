/*
 * TransferLauncher (transfer_launcher.h): the start's steps in order, the report of a failed
 * start, and the completion handler that ends a transfer.
 */
#include "app/application/transfer_launcher.h"

#include "app/application/helper_launch_checks.h"
#include "app/application/window_registry.h"
#include "app/model/configuration_state.h"
#include "app/model/helper_programs.h"
#include "app/session/session_workspace.h"
#include "app/session/terminal_session.h"
#include "app/transfer/transfer_resume.h"
#include "app/transfer/transfer_staging.h"
#include "app/window/terminal_window_controller.h"

#include "kit/base/profile_error.h"
#include "kit/records/server_endpoint.h"
#include "kit/transfer/transfer_source_validation.h"

#include <QPointer>

#include <cassert>
#include <stdexcept>
#include <sys/stat.h>

namespace app {

namespace {

using kit::FileTransferRequest;

constexpr char folderDestinationExists[] =
    "Choose a new local folder name. Existing destinations are preserved.";
constexpr char resumeHint[] = " Choose Session \u2192 Restart Session to resume.";

// A result line of ours in the transfer terminal, apart from the helper's output.
void writeLocalLine(TerminalSession &session, const std::string &line)
{
    session.feed("\r\n[Kestrune] " + line + "\r\n");
}

// Anything at the path, a dangling link included: publication would refuse it at the end.
bool somethingAt(const std::filesystem::path &path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// The name a single item merged into an existing folder gets there.
std::optional<std::string> mergeName(const FileTransferRequest &request)
{
    if (request.downloadConflictPolicy) {
        if (request.additionalRemotePaths.empty())
            return FileTransferRequest::downloadName(request.remotePath);
        return std::nullopt;
    }
    if (request.downloadsFolder() && somethingAt(request.localFile))
        throw kit::ProfileError(folderDestinationExists);
    return std::nullopt;
}

std::string completionMessage(int status, bool cancelled)
{
    if (cancelled)
        return "Transfer cancelled. Output retained.";
    if (status == 0)
        return "Transfer completed.";
    return "Transfer failed (" + std::to_string(status) + "). Review the terminal and Event Log, then retry.";
}

// The transfer terminal's title: the file it makes or sends, or how many items.
std::string title(const FileTransferRequest &request)
{
    if (request.isBatch())
        return "Upload: " + std::to_string(request.localFiles().size()) +
               (request.isMixedUpload() ? " items" : " files");
    if (request.isBatchDownload())
        return "Download: " + std::to_string(request.remotePaths().size()) +
               (request.isMixedDownload() ? " items" : " files");
    return std::string(kit::rawValue(request.direction)) + ": " + request.localFile.filename().string();
}

// What the session's completion holds; the session, the workspace and the registry weakly.
struct TransferEnd {
    QPointer<TerminalSession> session;
    std::shared_ptr<TransferResume> resume;
    QPointer<SessionWorkspace> workspace;
    std::shared_ptr<TransferStaging> staging;
    QPointer<WindowRegistry> windows;
    std::function<void(const TerminalSession *, const std::string &)> showMessage;

    void operator()(int status, bool cancelled) const
    {
        if (!session)
            return;
        session->onCompletion = nullptr; // it runs once; the session called a copy of it
        std::string message = completionMessage(status, cancelled);
        const bool failed = cancelled || status != 0;
        if (failed && resume && resume->hasResumeFile() && workspace && workspace->transferResume == resume) {
            message += resumeHint; // the record and its stage stay for Restart Session
        } else {
            if (workspace && &workspace->session() == session.data())
                workspace->transferResume.reset();
            if (staging) {
                try {
                    if (std::optional<std::string> summary = staging->finish(!failed))
                        message = std::move(*summary);
                } catch (const std::exception &error) {
                    message = ConfigurationState::errorDescription(error);
                }
            }
        }
        session->appendEvent(message);
        writeLocalLine(*session, message);
        if (windows && showMessage)
            showMessage(session.data(), message);
    }
};

} // namespace

TransferLauncher::TransferLauncher(ConfigurationState &configuration, WindowRegistry &windows,
                                   Services services)
    : configuration_(configuration), windows_(windows), services_(std::move(services))
{
}

bool TransferLauncher::startTransfer(const FileTransferRequest &request, TerminalWindowController *restarting)
{
    try {
        checkRestartable(restarting);
        return launch(request, restarting);
    } catch (const std::exception &error) {
        reportStartFailure(error, restarting);
        return false;
    }
}

void TransferLauncher::checkRestartable(TerminalWindowController *restarting) const
{
    // Restart is offered only once the window's helper has ended: two helpers writing one stage
    // would be the result otherwise. A build that keeps assertions stops at once; every build
    // refuses the start.
    const bool restartable =
        !restarting || !windows_.isListed(restarting) || !restarting->workspace().session().hasChildProcess();
    assert(restartable && "a transfer restarted while its helper runs");
    if (!restartable)
        throw std::logic_error(restartWhileRunningSentence);
}

bool TransferLauncher::launch(const FileTransferRequest &request, TerminalWindowController *restarting)
{
    request.validate();
    // The command line is built from the validated profile; so is everything else the helper gets.
    const kit::ConnectionProfile profile = request.profile.validated(false);
    const std::filesystem::path helpers = services_.launch.helperDirectory();
    checkKeyFiles(profile, helpers / quorletName, copyHelperKeyUnreadable);
    if (request.direction == kit::TransferDirection::upload)
        kit::TransferSourceValidation::validate(request);
    const std::optional<std::string> sourceName = mergeName(request);
    if (restarting && !windows_.isListed(restarting))
        return false;

    SessionWorkspace *previous = restarting ? &restarting->workspace() : nullptr;
    std::shared_ptr<TransferResume> resume;
    std::shared_ptr<TransferStaging> staging;
    if (request.keepPartial && previous && previous->transfer == request && previous->transferResume) {
        resume = previous->transferResume;
        staging = resume->staging();
        if (staging && staging->merge())
            staging->merge()->checkReady();
    } else {
        if (request.direction == kit::TransferDirection::download)
            staging = std::make_shared<TransferStaging>(request.localFile, request.downloadsFolder(),
                                                        request.downloadConflictPolicy, sourceName);
        if (request.keepPartial)
            resume = std::make_shared<TransferResume>(staging);
    }

    std::optional<std::string> localPath;
    if (staging) {
        if (request.isBatchDownload())
            staging->createPayloadFolder();
        localPath = staging->payload();
    }
    LaunchRequest launchRequest;
    std::optional<kit::FileTransferRequest::ResumeFile> resumeFile;
    if (resume)
        resumeFile = kit::FileTransferRequest::ResumeFile{resume->identity(), resume->hasResumeFile()};
    launchRequest.arguments = request.arguments(localPath, resumeFile);
    auto session = std::make_unique<TerminalSession>(profile.terminalOptions());
    launchRequest.path = (helpers / copyHelperName).string();
    launchRequest.title = title(request);
    launchRequest.storageDirectory = configuration_.storageDirectory();
    launchRequest.flags = copyHelperFlags();
    launchRequest.transportOverrides =
        profile.connectionOptions().transportOverrides(kit::ConnectionKind::ssh);
    launchRequest.sshServerIdentity = kit::formatServerEndpoint(profile.host, profile.port);
    launchRequest.agentSocket = services_.launch.agentSocket(profile, false);
    session->launch(launchRequest);

    TerminalSession &launched = *session;
    services_.launch.place(std::move(session), restarting);
    SessionWorkspace *workspace = windows_.currentWorkspace();
    if (workspace) {
        workspace->transfer = request;
        workspace->transferResume = resume; // a record not reused is released here
        workspace->profile = request.profile;
        workspace->wasLocal = false;
    }
    configuration_.setConnectionError(std::nullopt);
    if (services_.track)
        services_.track(launched);
    launched.onCompletion =
        TransferEnd{&launched, resume, workspace, staging, &windows_, services_.showMessage};
    return true;
}

void TransferLauncher::reportStartFailure(const std::exception &error, TerminalWindowController *restarting)
{
    const std::string sentence = ConfigurationState::errorDescription(error);
    if (restarting && windows_.isListed(restarting)) {
        TerminalSession &previous = restarting->workspace().session();
        const std::string line = "Transfer could not start: " + sentence;
        previous.appendEvent(line);
        writeLocalLine(previous, line);
    }
    if (services_.showMessage)
        services_.showMessage(nullptr, sentence);
    configuration_.setConnectionError(sentence);
}

} // namespace app
