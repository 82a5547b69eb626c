/*
 * AgentProtocol (agent_protocol.h): message numbers and limits as constants, replies read with
 * checked_wire_reader.h, agent texts cleaned with display_text.h.
 */
#include "kit/agent/agent_protocol.h"

#include "bytes/wire_writer.h"
#include "kit/agent/agent_sentences.h"
#include "kit/base/checked_wire_reader.h"
#include "kit/text/display_text.h"
#include "kit/base/profile_error.h"
#include "kit/text/text_checks.h"
#include "kit/text/unicode_text.h"

#include <algorithm>
#include <set>

namespace kit {

namespace {

enum MessageNumber : std::uint8_t {
    agentSuccess = 6,
    requestIdentities = 11,
    identitiesAnswer = 12,
    removeIdentity = 18,
    removeAllIdentities = 19,
    lockAgent = 22,
    unlockAgent = 23,
};

constexpr std::uint32_t maximumKeys = 256;
constexpr std::size_t maximumBlob = 16384;
constexpr std::size_t maximumComment = 4096;
constexpr std::size_t maximumAlgorithm = 128;
constexpr std::size_t maximumPassword = 4096;
constexpr std::size_t maximumConfirmation = 2048;
constexpr std::int64_t maximumLifetime = 86400;

using common::asBytes;
using common::asText;

common::SecretBytes bare(MessageNumber number)
{
    common::SecretBytes body;
    body.push_back(number);
    return body;
}

common::SecretBytes message(MessageNumber number, AgentProtocol::ByteView field)
{
    common::SecretBytes body = bare(number);
    common::SecretWriter(body).string(field);
    return body;
}

bool isAlgorithmByte(char c) { return c >= 0x21 && c <= 0x7E; }

// The key type that opens a blob: 1-128 printable ASCII bytes without space.
std::string algorithmOf(const CheckedWireReader &outer, AgentProtocol::ByteView blob)
{
    CheckedWireReader reader = outer.inner(blob);
    std::string_view name = asText(reader.string(maximumAlgorithm));
    if (name.empty() || !text::allBytes(name, isAlgorithmByte))
        outer.fail();
    return std::string(name);
}

// The comment as shown: well-formed UTF-8 through the display filter, each line feed a space.
std::string commentOf(const CheckedWireReader &reader, AgentProtocol::ByteView bytes)
{
    if (!text::isWellFormedUtf8(asText(bytes)))
        reader.fail();
    std::string comment = safeSSHDisplayText(asText(bytes));
    std::replace(comment.begin(), comment.end(), '\n', ' ');
    return comment;
}

bool isLowercaseHexDigit(char c) { return text::isAsciiDigit(c) || (c >= 'a' && c <= 'f'); }

} // namespace

common::SecretBytes AgentProtocol::list() { return bare(requestIdentities); }

common::SecretBytes AgentProtocol::removeAll() { return bare(removeAllIdentities); }

common::SecretBytes AgentProtocol::remove(const AgentIdentity &identity)
{
    return message(removeIdentity, identity.blob());
}

common::SecretBytes AgentProtocol::lock(std::string_view password, bool unlock)
{
    if (password.empty() || password.size() > maximumPassword ||
        password.find('\0') != std::string_view::npos || !text::isWellFormedUtf8(password))
        throw ProfileError(agent_sentences::lockPassword);
    return message(unlock ? unlockAgent : lockAgent, asBytes(password));
}

common::SecretBytes AgentProtocol::string(ByteView bytes)
{
    common::SecretBytes out;
    common::SecretWriter(out).string(bytes);
    return out;
}

void AgentProtocol::requireSuccess(ByteView reply)
{
    if (reply.size() != 1 || reply[0] != agentSuccess)
        throw ProfileError(agent_sentences::refused);
}

std::vector<AgentIdentity> AgentProtocol::identities(ByteView reply)
{
    CheckedWireReader reader(reply, agent_sentences::invalidIdentities);
    if (reply.size() > maximumPacket || reader.byte() != identitiesAnswer)
        reader.fail();
    std::uint32_t count = reader.word32();
    if (count > maximumKeys)
        reader.fail();
    std::vector<AgentIdentity> list;
    std::set<std::string> ids;
    for (std::uint32_t i = 0; i < count; ++i) {
        ByteView blob = reader.string(maximumBlob);
        ByteView comment = reader.string(maximumComment);
        AgentIdentity &identity = list.emplace_back(std::vector<std::uint8_t>(blob.begin(), blob.end()),
                                                    algorithmOf(reader, blob), commentOf(reader, comment));
        if (!ids.insert(identity.id()).second)
            reader.fail();
    }
    if (!reader.atEnd())
        reader.fail();
    return list;
}

void AgentProtocol::validateLifetime(std::int64_t seconds)
{
    if (seconds < 1 || seconds > maximumLifetime)
        throw ProfileError(agent_sentences::keyLifetime);
}

bool AgentProtocol::isConfirmationRequestName(std::string_view name)
{
    constexpr std::string_view prefix = "confirm-", suffix = ".request";
    constexpr std::size_t digits = 32;
    if (name.size() != prefix.size() + digits + suffix.size() || !name.starts_with(prefix) ||
        !name.ends_with(suffix))
        return false;
    return text::allBytes(name.substr(prefix.size(), digits), isLowercaseHexDigit);
}

std::string AgentProtocol::confirmationDetails(std::string_view contents)
{
    if (contents.empty() || contents.size() > maximumConfirmation ||
        contents.find('\0') != std::string_view::npos || !text::isWellFormedUtf8(contents))
        throw ProfileError(agent_sentences::invalidConfirmation);
    return safeSSHDisplayText(contents);
}

} // namespace kit
