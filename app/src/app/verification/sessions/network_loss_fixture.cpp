/*
 * The connection-loss fixture pieces (network_loss_fixture.h).
 */
#include "app/verification/sessions/network_loss_fixture.h"

#include "app/application/app_model.h"
#include "app/verification/core/require.h"

#include "kit/files/posix_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <charconv>

namespace app::verification {

namespace {

constexpr char portMissing[] = "Missing loopback network-loss fixture port";
constexpr char fixtureHost[] = "127.0.0.1";
constexpr std::int64_t fixtureBaud = 9600;

} // namespace

std::uint16_t networkLossFixturePort(const std::optional<std::string> &value)
{
    require(value && !value->empty() && (*value)[0] >= '0' && (*value)[0] <= '9', portMissing);
    unsigned port = 0;
    const char *end = value->data() + value->size();
    const auto [stop, error] = std::from_chars(value->data(), end, port);
    require(error == std::errc() && stop == end && port >= 1 && port <= 65535, portMissing);
    return static_cast<std::uint16_t>(port);
}

std::filesystem::path restartLogFolder(const AppModel &model) { return model.dataFolder() / "restart-log"; }

std::filesystem::path movedRestartLogFolder(const std::filesystem::path &folder)
{
    return folder.string() + ".moved";
}

void makeRestartLogFolder(const std::filesystem::path &folder)
{
    if (::mkdir(folder.c_str(), 0700) != 0)
        kit::posix::throwErrno(errno, "Cannot create " + folder.string());
}

kit::ConnectionProfile networkLossProfile(std::uint16_t port)
{
    kit::ConnectionProfile profile("Network loss fixture", kit::ConnectionKind::raw, fixtureHost, port, "",
                                   "", fixtureBaud);
    profile.closeOnExit = kit::CloseOnExit::clean;
    return profile;
}

void logToRestartFolder(kit::ConnectionProfile &profile, const std::filesystem::path &folder)
{
    kit::LoggingOptions logging = profile.loggingOptions();
    logging.mode = kit::SessionLogMode::printable;
    logging.path = (folder / "session.log").string();
    logging.existingFile = kit::ExistingLogFile::append;
    profile.setLoggingOptions(std::move(logging));
}

} // namespace app::verification
