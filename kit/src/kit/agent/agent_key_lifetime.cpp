/*
 * The custom lifetime's reading (agent_key_lifetime.h): our own decimal reading, so that no
 * locale, white space or other digit form slips through; the range is AgentProtocol's rule.
 */
#include "kit/agent/agent_key_lifetime.h"

#include "kit/agent/agent_protocol.h"
#include "kit/agent/agent_sentences.h"
#include "kit/base/profile_error.h"
#include "kit/text/text_checks.h"

#include <limits>

namespace kit {

namespace {

// One optional sign and ASCII digits; a value outside the signed 64-bit range reads as nothing.
std::optional<std::int64_t> signedDecimal(std::string_view text)
{
    bool negative = !text.empty() && text.front() == '-';
    if (!text.empty() && (text.front() == '+' || negative))
        text.remove_prefix(1);
    std::optional<std::uint64_t> magnitude = text::decimalValue(text);
    constexpr auto largest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (!magnitude || *magnitude > largest + (negative ? 1 : 0))
        return std::nullopt;
    if (negative)
        return *magnitude == largest + 1 ? std::numeric_limits<std::int64_t>::min()
                                         : -static_cast<std::int64_t>(*magnitude);
    return static_cast<std::int64_t>(*magnitude);
}

} // namespace

std::optional<std::int64_t> seconds(AgentKeyLifetime lifetime, std::string_view customText)
{
    if (lifetime != AgentKeyLifetime::custom)
        return rowOf(lifetime).seconds;
    std::optional<std::int64_t> value = signedDecimal(customText);
    if (!value)
        throw ProfileError(agent_sentences::keyLifetime);
    AgentProtocol::validateLifetime(*value);
    return value;
}

} // namespace kit
