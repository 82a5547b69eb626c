/*
 * Decoding, the reply and encoding of the algorithm warning (ssh_algorithm_warning.h).
 */
#include "kit/channel/ssh_algorithm_warning.h"

#include "kit/channel/helper_channel_sentences.h"
#include "kit/channel/helper_message_codes.h"
#include "kit/base/profile_error.h"

namespace kit {

namespace {

using namespace helper_codes;

constexpr std::uint8_t maximumFlags = 0x03;
constexpr std::uint8_t kindBit = 0x01;
constexpr std::uint8_t jumpHostBit = 0x02;

} // namespace

SSHAlgorithmWarning SSHAlgorithmWarning::decode(ByteView payload)
{
    SSHWireReader reader(payload);
    SSHAlgorithmWarning warning;
    bool valid = reader.byte() == sshClass && reader.byte() == algorithmWarning;
    if (valid) {
        warning.id = reader.word();
        std::uint8_t flags = reader.byte();
        valid = warning.id != 0 && flags <= maximumFlags;
        warning.kind = static_cast<Kind>(flags & kindBit);
        warning.isJumpHost = flags & jumpHostBit;
    }
    if (!valid)
        throw ProfileError(helper_channel_sentences::invalidStructured);
    warning.items = decodeSSHDialogItems(reader);
    if (!reader.atEnd())
        throw ProfileError(helper_channel_sentences::invalidStructured);
    return warning;
}

common::SecretBytes SSHAlgorithmWarning::response(bool proceed) const
{
    return SSHWireWriter()
        .byte(sshClass)
        .byte(algorithmWarningDecision)
        .word(id)
        .byte(proceed ? 1 : 0)
        .frame();
}

common::SecretBytes SSHAlgorithmWarning::frame() const
{
    auto flags = static_cast<std::uint8_t>((kind == Kind::weakCachedHostKey ? kindBit : 0) |
                                           (isJumpHost ? jumpHostBit : 0));
    SSHWireWriter writer;
    writer.byte(sshClass).byte(algorithmWarning).word(id).byte(flags);
    encodeSSHDialogItems(writer, items);
    return writer.frame();
}

} // namespace kit
