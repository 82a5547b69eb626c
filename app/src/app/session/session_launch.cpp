/*
 * Launching a TerminalSession's child: the helper storage folder, the helper interface and its
 * event channel, the environment and line modes (launch_environment.h), the spawn on a new
 * pseudo-terminal (PtyChild), then the running state with the native requests starting over.
 */
#include "app/session/terminal_session.h"

#include "app/session/helper_storage_folder.h"

#include "kit/base/profile_error.h"

#include <tidewell/kx.h>

#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace app {

namespace {

bool isExecutableFile(const std::string &path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

NativePermissions permissionsOf(const LaunchFlags &flags, const HelperInterface &helper)
{
    return {flags.nativeSerial,         flags.nativeRekey,    flags.nativeHostKeys,
            flags.nativeAuthentication, flags.nativeWarnings, helper.connectionProxy};
}

std::optional<winsize> windowSizeOf(int master)
{
    winsize size{};
    if (::ioctl(master, TIOCGWINSZ, &size) != 0)
        return std::nullopt;
    return size;
}

} // namespace

void TerminalSession::checkLaunchable(const LaunchRequest &request)
{
    if (!isExecutableFile(request.path))
        throw kit::ProfileError("The terminal helper is missing. Rebuild or reinstall Kestrune.");
    prepareHelperStorageFolder(request.storageDirectory);
}

void TerminalSession::launch(const LaunchRequest &request, Environment environment)
{
    if (isRunning_ || child_.pid() >= 0)
        throw kit::ProfileError("Disconnect the current session first.");
    checkLaunchable(request);
    const HelperInterface helper = HelperInterface::plan(request, options_);
    std::optional<kit::HelperEventChannel> channel;
    if (helper.wantsChannel)
        channel = kit::HelperEventChannel::create(kx_event_channel);

    const bool selfVerification = environment.contains("APP_STORE");
    const std::vector<std::string> childEnvironmentEntries =
        childEnvironment(std::move(environment), request, helper,
                         channel ? std::optional<int>(channel->child()) : std::nullopt);
    std::vector<std::string> arguments{request.path};
    arguments.insert(arguments.end(), request.arguments.begin(), request.arguments.end());
    const ChildEventDescriptors events =
        channel ? ChildEventDescriptors{channel->parent(), channel->child()} : ChildEventDescriptors{};
    const int error = child_.start(request.path, arguments, childEnvironmentEntries, columns(), rows(),
                                   lineModes(channel.has_value(), options_), events);
    if (error != 0)
        throw kit::ProfileError(std::string("Unable to open a terminal: ") + std::strerror(error) + ".");

    if (selfVerification)
        verificationInitialPTYSize_ = windowSizeOf(child_.master());
    if (channel)
        channel->closeChild();
    nativeRequests_.begin(std::move(channel), permissionsOf(request.flags, helper));
    sshServerIdentity_ = request.sshServerIdentity;
    appendEvent("Session opened");
    pending_.setDescriptor(child_.master());
    setTitle(options_.windowTitle.empty() ? request.title : options_.windowTitle);
    setState("Session open");
    setRunning(true);
    eof_ = false;
    heldOutput_.reset();
    exitStatus_.reset();
    requestedDisconnect_ = false;
}

} // namespace app
