/*
 * Decoding, replies and encoding of the host-key request (ssh_host_key_request.h).
 */
#include "kit/channel/ssh_host_key_request.h"

#include "kit/text/display_text.h"
#include "kit/channel/helper_channel_sentences.h"
#include "kit/channel/helper_message_codes.h"
#include "kit/base/profile_error.h"

#include <algorithm>

namespace kit {

namespace {

using namespace helper_codes;

constexpr std::size_t fixedPartSize = 10; // class, type, id, port

[[noreturn]] void fail(const char *sentence) { throw ProfileError(sentence); }

bool isNameAcceptable(const std::string &name)
{
    return !name.empty() && !common::containsUnsafeDisplayScalar(name);
}

} // namespace

bool SSHHostKeyRequest::isChangedKey() const
{
    return std::any_of(items.begin(), items.end(),
                       [](const Item &item) { return item.kind == Item::Kind::warning; });
}

SSHHostKeyRequest SSHHostKeyRequest::decode(ByteView payload)
{
    using namespace helper_channel_sentences;
    SSHWireReader reader(payload);
    checkRequestHead(payload, sshClass, hostKeyRequest, jumpHostKeyRequest, fixedPartSize, invalidHostKey);

    SSHHostKeyRequest request;
    reader.byte(); // the class, checked above
    request.isJumpHost = reader.byte() == jumpHostKeyRequest;
    request.id = reader.word();
    std::uint32_t port = reader.word();
    request.host = reader.string(maximumHostBytes);
    request.algorithm = reader.string(maximumAlgorithmBytes);
    if (request.id == 0 || port == 0 || port > 65535 || !isNameAcceptable(request.host) ||
        !isNameAcceptable(request.algorithm))
        fail(invalidHostKey);
    request.port = static_cast<std::uint16_t>(port);
    request.items = decodeSSHDialogItems(reader);
    if (!reader.atEnd())
        fail(invalidHostKey);
    return request;
}

common::SecretBytes SSHHostKeyRequest::response(SSHHostKeyDecision decision) const
{
    return SSHWireWriter()
        .byte(sshClass)
        .byte(hostKeyDecision)
        .word(id)
        .byte(static_cast<std::uint8_t>(decision))
        .frame();
}

common::SecretBytes SSHHostKeyRequest::frame() const
{
    SSHWireWriter writer;
    writer.byte(sshClass).byte(isJumpHost ? jumpHostKeyRequest : hostKeyRequest).word(id).word(port);
    writer.string(host).string(algorithm);
    encodeSSHDialogItems(writer, items);
    return writer.frame();
}

} // namespace kit
