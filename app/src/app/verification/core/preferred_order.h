/*
 * preferredFirst: an algorithm order that puts one identifier first and keeps the rest of a base
 * order as it stands, so a scenario can ask the helper for one host-key type, cipher or exchange
 * before all others without restating the stock lists; and an order as the helper's stored
 * settings and the Windows exports spell it.
 */
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace app::verification {

// `preferred`, then every element of `base` that differs from it, in base order.
std::vector<std::string> preferredFirst(std::string_view preferred, const std::vector<std::string> &base);

// The parts joined by commas, no blanks: an order (or a list of pins) as the helper's stored
// settings and the Windows exports spell it.
std::string commaJoined(const std::vector<std::string> &parts);
// The helper's stored Default Settings with this one order: "Present=1", then `setting`, "=" and
// the joined order, each line ended by a line feed.
std::string storedOrderSettings(std::string_view setting, const std::vector<std::string> &order);

} // namespace app::verification
