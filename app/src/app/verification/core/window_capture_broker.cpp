/*
 * The capture broker's request and result (window_capture_broker.h).
 */
#include "app/verification/core/window_capture_broker.h"

#include "app/verification/core/fixture_file.h"
#include "app/verification/core/private_path.h"

#include "kit/files/private_session_file.h"
#include "kit/base/uuid.h"

#include <sys/stat.h>

#include <cstdlib>
#include <exception>

namespace app::verification {

std::optional<std::string> brokerFolderValue()
{
    if (const char *value = std::getenv("APP_CAPTURE_BROKER_DIR"))
        return std::string(value);
    return std::nullopt;
}

std::optional<std::filesystem::path> brokerFolderFor(const std::optional<std::string> &folderValue,
                                                     const std::string &imagePath)
{
    if (!folderValue || !isPrivatePath(*folderValue) || !isPrivatePath(imagePath))
        return std::nullopt;
    return std::filesystem::path(*folderValue);
}

std::string brokerRequest(std::uint64_t window, const std::string &imagePath)
{
    return kit::Json{{"window", window}, {"path", imagePath}}.dump();
}

bool brokerTookImage(const kit::Json &result)
{
    if (!result.is_object())
        return false;
    for (const kit::Json &value : result)
        if (!value.is_number_integer())
            return false;
    const auto exitCode = result.find("exitCode");
    return exitCode != result.end() && *exitCode == 0;
}

Task<BrokerAnswer> askBroker(std::filesystem::path folder, std::uint64_t window, std::string imagePath,
                             WaitSleep sleep)
{
    const std::string id = kit::Uuid::random().text();
    const std::filesystem::path request = folder / (id + ".json");
    const std::filesystem::path result = folder / (id + ".result");
    try {
        kit::PrivateSessionFile::write(brokerRequest(window, imagePath), request);
    } catch (const std::exception &error) {
        co_return BrokerAnswer{false, error.what()};
    }
    const auto answered = [result] {
        struct stat status {};
        return ::lstat(result.c_str(), &status) == 0;
    };
    // Awaited by name: gcc 12 destroys temporaries of a co_await operand twice.
    Task<bool> waiting = waitBounded(brokerResultWait, answered, std::move(sleep));
    co_await waiting;
    try {
        co_return BrokerAnswer{brokerTookImage(FixtureFile::readValue(result, brokerResultLimit)),
                               std::nullopt};
    } catch (const FixtureFileError &error) {
        co_return BrokerAnswer{false, error.what()};
    }
}

} // namespace app::verification
