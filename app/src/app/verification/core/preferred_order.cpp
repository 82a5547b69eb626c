/*
 * The preferred-first order (preferred_order.h).
 */
#include "app/verification/core/preferred_order.h"

namespace app::verification {

std::vector<std::string> preferredFirst(std::string_view preferred, const std::vector<std::string> &base)
{
    std::vector<std::string> order{std::string(preferred)};
    for (const std::string &identifier : base)
        if (identifier != preferred)
            order.push_back(identifier);
    return order;
}

std::string commaJoined(const std::vector<std::string> &parts)
{
    std::string text;
    for (const std::string &part : parts)
        text += (text.empty() ? "" : ",") + part;
    return text;
}

std::string storedOrderSettings(std::string_view setting, const std::vector<std::string> &order)
{
    return "Present=1\n" + std::string(setting) + "=" + commaJoined(order) + "\n";
}

} // namespace app::verification
