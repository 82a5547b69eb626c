/*
 * Decoding, the answers reply and encoding of the authentication request
 * (ssh_authentication_request.h).
 */
#include "kit/channel/ssh_authentication_request.h"

#include "kit/text/display_text.h"
#include "kit/channel/helper_channel_sentences.h"
#include "kit/channel/helper_message_codes.h"
#include "kit/base/profile_error.h"
#include "kit/text/unicode_text.h"

#include <string_view>

namespace kit {

namespace {

using namespace helper_codes;

constexpr std::size_t fixedPartSize = 7; // class, type, id, flags
constexpr std::uint8_t maximumFlags = 0x5F;
constexpr int scopeShift = 5;
constexpr std::uint8_t toServerBit = 0x01;
constexpr std::uint8_t fromServerBit = 0x02;
constexpr std::uint8_t utf8Bit = 0x04;

[[noreturn]] void fail(const char *sentence) { throw ProfileError(sentence); }

bool isOneLineAnswer(std::string_view answer)
{
    return answer.size() <= SSHAuthenticationRequest::maximumAnswerBytes &&
           answer.find_first_of(std::string_view("\0\n\r", 3)) == std::string_view::npos &&
           text::isWellFormedUtf8(answer);
}

} // namespace

SSHAuthenticationRequest SSHAuthenticationRequest::decode(ByteView payload)
{
    using namespace helper_channel_sentences;
    SSHWireReader reader(payload);
    checkRequestHead(payload, sshClass, authenticationRequest, authenticationRequest, fixedPartSize,
                     invalidAuthentication);

    reader.byte();
    reader.byte();
    SSHAuthenticationRequest request;
    request.id = reader.word();
    std::uint8_t flags = reader.byte();
    if (request.id == 0 || flags > maximumFlags)
        fail(invalidAuthentication);
    request.scope = static_cast<Scope>(flags >> scopeShift);
    request.toServer = flags & toServerBit;
    request.fromServer = flags & fromServerBit;
    request.utf8 = flags & utf8Bit;
    request.name = safeSSHDisplayText(reader.string(maximumTextBytes));
    request.instruction = safeSSHDisplayText(reader.string(maximumTextBytes));

    std::uint32_t count = reader.word();
    if (count > maximumPrompts)
        fail(invalidAuthentication);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint8_t echo = reader.byte();
        if (echo > 1)
            fail(invalidAuthentication);
        request.prompts.push_back({safeSSHDisplayText(reader.string(maximumTextBytes)), echo == 1});
    }
    if (!reader.atEnd())
        fail(invalidAuthentication);
    return request;
}

common::SecretBytes
SSHAuthenticationRequest::response(std::optional<std::span<const std::string>> answers) const
{
    using namespace helper_channel_sentences;
    SSHWireWriter writer;
    writer.byte(sshClass).byte(authenticationAnswers).word(id).byte(answers ? 1 : 0);
    if (!answers) {
        writer.word(0);
        return writer.frame();
    }
    if (answers->size() != prompts.size())
        fail(answerCountChanged);
    writer.word(static_cast<std::uint32_t>(answers->size()));
    for (const auto &answer : *answers) {
        if (!isOneLineAnswer(answer))
            fail(answerNotOneLine);
        writer.string(answer);
    }
    if (writer.payloadSize() > maximumHelperPayload)
        fail(answersTooLarge);
    return writer.frame();
}

common::SecretBytes SSHAuthenticationRequest::frame() const
{
    auto flags = static_cast<std::uint8_t>(static_cast<std::uint8_t>(scope) << scopeShift |
                                           (toServer ? toServerBit : 0) | (fromServer ? fromServerBit : 0) |
                                           (utf8 ? utf8Bit : 0));
    SSHWireWriter writer;
    writer.byte(sshClass).byte(authenticationRequest).word(id).byte(flags);
    writer.string(name).string(instruction).word(static_cast<std::uint32_t>(prompts.size()));
    for (const auto &prompt : prompts)
        writer.byte(prompt.echo ? 1 : 0).string(prompt.text);
    return writer.frame();
}

} // namespace kit
