/*
 * The decoding rules and the helper-side encoding of HelperMessage (helper_message.h). The rules
 * are tried in a fixed order and the first that matches decides.
 */
#include "kit/channel/helper_message.h"

#include "kit/channel/helper_message_codes.h"
#include "kit/text/unicode_text.h"

#include <optional>
#include <string_view>

namespace kit {

namespace {

using namespace helper_codes;

bool startsWith(ByteView payload, std::uint8_t first, std::uint8_t second)
{
    return payload.size() >= 2 && payload[0] == first && payload[1] == second;
}

std::optional<HelperMessage::Value> decodeSmallMessage(ByteView p)
{
    if (p.size() == 3 && p[0] == rekeyClass && p[2] <= maximumRekeyStatus) {
        if (p[1] == rekeyCapability)
            return HelperMessage::RekeyCapability{p[2]};
        if (p[1] == rekeyResult)
            return HelperMessage::RekeyResult{p[2]};
    }
    if (p.size() == 2 && startsWith(p, serialClass, serialReady))
        return HelperMessage::SerialReady{};
    if (p.size() == 6 && startsWith(p, serialClass, serialBreakResult))
        return HelperMessage::SerialBreakResult{readBigEndianWord(p.subspan(2))};
    if (!p.empty() && p[0] == eventClass) {
        std::string_view text(reinterpret_cast<const char *>(p.data()) + 1, p.size() - 1);
        if (text::isWellFormedUtf8(text))
            return HelperMessage::Event{std::string(text)};
    }
    return std::nullopt;
}

} // namespace

HelperMessage HelperMessage::decode(ByteView payload)
{
    if (auto small = decodeSmallMessage(payload))
        return {std::move(*small)};
    if (startsWith(payload, sshClass, authenticationRequest))
        return {SSHAuthenticationRequest::decode(payload)};
    if (startsWith(payload, sshClass, algorithmWarning))
        return {SSHAlgorithmWarning::decode(payload)};
    return {SSHHostKeyRequest::decode(payload)};
}

common::SecretBytes HelperMessage::frame() const
{
    struct Encode {
        common::SecretBytes operator()(const RekeyCapability &m) const
        {
            return rekey(rekeyCapability, m.status);
        }
        common::SecretBytes operator()(const RekeyResult &m) const { return rekey(rekeyResult, m.status); }
        common::SecretBytes operator()(const SerialBreakResult &m) const
        {
            return SSHWireWriter().byte(serialClass).byte(serialBreakResult).word(m.errorNumber).frame();
        }
        common::SecretBytes operator()(const Event &m) const
        {
            const auto *bytes = reinterpret_cast<const std::uint8_t *>(m.text.data());
            return SSHWireWriter().byte(eventClass).raw({bytes, m.text.size()}).frame();
        }
        common::SecretBytes operator()(const SerialReady &) const
        {
            return SSHWireWriter().byte(serialClass).byte(serialReady).frame();
        }
        common::SecretBytes operator()(const SSHHostKeyRequest &m) const { return m.frame(); }
        common::SecretBytes operator()(const SSHAuthenticationRequest &m) const { return m.frame(); }
        common::SecretBytes operator()(const SSHAlgorithmWarning &m) const { return m.frame(); }

        static common::SecretBytes rekey(std::uint8_t type, std::uint8_t status)
        {
            return SSHWireWriter().byte(rekeyClass).byte(type).byte(status).frame();
        }
    };
    return std::visit(Encode{}, value);
}

} // namespace kit
