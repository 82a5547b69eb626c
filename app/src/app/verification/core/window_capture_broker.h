/*
 * The capture broker: an outside program of the driver that takes a window's picture on request,
 * through files in a folder it names in APP_CAPTURE_BROKER_DIR. Each attempt leaves a request
 * "<UUID>.json" ({"window":N,"path":P}, written whole by the private file writer) and waits for
 * "<UUID>.result" ({"exitCode":0} when the image was taken); both files stay. The capture routine
 * (window_capture_routine.h) asks it when the folder and the image path qualify.
 */
#pragma once

#include "app/tasks/bounded_wait.h"

#include "kit/base/json_coding.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace app::verification {

inline constexpr std::size_t brokerResultLimit = 64 * 1024;
inline constexpr BoundedWait brokerResultWait{200, std::chrono::milliseconds(25)};

// APP_CAPTURE_BROKER_DIR as the process environment holds it now.
std::optional<std::string> brokerFolderValue();

// The broker's folder when both the folder value and the image path pass the private-path rule
// (under the one temporary root, spelled plainly); otherwise none, and the image is taken here.
std::optional<std::filesystem::path> brokerFolderFor(const std::optional<std::string> &folderValue,
                                                     const std::string &imagePath);

// The request's text: exactly "window" and "path", compact. Throws for a path that is not UTF-8.
std::string brokerRequest(std::uint64_t window, const std::string &imagePath);

// A result reports the image taken: an object whose members are all integers, "exitCode" 0.
bool brokerTookImage(const kit::Json &result);

struct BrokerAnswer {
    bool tookImage = false;
    // Why the request could not be written or the result not read or parsed.
    std::optional<std::string> error;
};

// One attempt under a fresh id: the request, up to 200 checks 25 ms apart for the result, then
// the result read (a link is refused, at most brokerResultLimit bytes) whether it came or not.
Task<BrokerAnswer> askBroker(std::filesystem::path folder, std::uint64_t window, std::string imagePath,
                             WaitSleep sleep = {});

} // namespace app::verification
