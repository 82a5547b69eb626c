/*
 * The helper side's reading of the application's frames (application_message.h).
 */
#include "kit/channel/application_message.h"

#include "kit/channel/helper_channel_sentences.h"
#include "kit/channel/helper_message_codes.h"
#include "kit/base/profile_error.h"
#include "kit/channel/ssh_authentication_request.h"

#include <algorithm>

namespace kit {

namespace {

using namespace helper_codes;

[[noreturn]] void invalid() { throw ProfileError(helper_channel_sentences::invalidReply); }

std::uint32_t readId(SSHWireReader &reader)
{
    std::uint32_t id = reader.word();
    if (id == 0)
        invalid();
    return id;
}

bool isOneLine(ByteView answer)
{
    return std::none_of(answer.begin(), answer.end(),
                        [](std::uint8_t b) { return b == 0 || b == '\n' || b == '\r'; });
}

ApplicationMessage::AuthenticationAnswers readAnswers(SSHWireReader &reader)
{
    ApplicationMessage::AuthenticationAnswers result{readId(reader), std::nullopt};
    std::uint8_t hasAnswers = reader.byte();
    std::uint32_t count = reader.word();
    if (hasAnswers > 1 || (hasAnswers == 0 && count != 0) || count > SSHAuthenticationRequest::maximumPrompts)
        invalid();
    if (hasAnswers == 0)
        return result;
    result.answers.emplace();
    for (std::uint32_t i = 0; i < count; ++i) {
        auto answer = reader.stringBytes(SSHAuthenticationRequest::maximumAnswerBytes);
        if (!isOneLine(answer))
            invalid();
        result.answers->push_back(common::SecretBytes(answer));
    }
    return result;
}

ApplicationMessage::Value readMessage(SSHWireReader &reader)
{
    std::uint8_t messageClass = reader.byte();
    std::uint8_t type = reader.byte();
    if (messageClass == rekeyClass && type == rekeyRequest)
        return ApplicationMessage::RepeatKeyExchangeRequest{};
    if (messageClass == serialClass && type == serialBreakRequest)
        return ApplicationMessage::SerialBreakRequest{};
    if (messageClass != sshClass)
        invalid();
    if (type == authenticationAnswers)
        return readAnswers(reader);
    if (type != hostKeyDecision && type != algorithmWarningDecision)
        invalid();
    std::uint32_t id = readId(reader);
    std::uint8_t choice = reader.byte();
    if (type == hostKeyDecision && choice <= static_cast<std::uint8_t>(SSHHostKeyDecision::trustAndConnect))
        return ApplicationMessage::HostKeyDecision{id, static_cast<SSHHostKeyDecision>(choice)};
    if (type == algorithmWarningDecision && choice <= 1)
        return ApplicationMessage::AlgorithmWarningDecision{id, choice == 1};
    invalid();
}

} // namespace

ApplicationMessage ApplicationMessage::decode(ByteView payload)
{
    try {
        SSHWireReader reader(payload);
        auto value = readMessage(reader);
        if (!reader.atEnd())
            invalid();
        return {std::move(value)};
    } catch (const ProfileError &) {
        invalid(); // a reader failure is as much a bad reply as any other
    }
}

} // namespace kit
