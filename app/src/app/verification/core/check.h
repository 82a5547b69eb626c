/*
 * Check: how a check group reports. Each verified statement is one call with its truth and one
 * sentence; the caller decides what a report prints and counts. Groups never end the process.
 */
#pragma once

#include <functional>
#include <string>

namespace app::verification {

using Check = std::function<void(bool passed, const std::string &sentence)>;

} // namespace app::verification
