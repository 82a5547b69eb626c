/*
 * The event channel as the application reads it: a byte stream cut into frames (the first byte
 * picks how many bytes arrive at a time), each payload decoded into a helper message and, for
 * the helper's end, into an application message. A refusal is one ProfileError. A message that
 * decodes frames back to the same message, and an event line the server's text reaches the
 * session's log as one line without control characters.
 */
#include "kit/base/profile_error.h"
#include "kit/channel/application_message.h"
#include "kit/channel/helper_frame_decoder.h"
#include "kit/channel/helper_message.h"
#include "kit/channel/session_event_log.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

using namespace kit;

namespace {

void require(bool holds)
{
    if (!holds)
        std::abort();
}

std::optional<HelperMessage> decode(ByteView payload)
{
    try {
        return HelperMessage::decode(payload);
    } catch (const ProfileError &) {
        return std::nullopt;
    }
}

std::optional<common::SecretBytes> frame(const HelperMessage &message)
{
    try {
        return message.frame();
    } catch (const ProfileError &) {
        return std::nullopt; // larger than one frame
    }
}

void checkLogged(const HelperMessage::Event &event)
{
    SessionEventLog log;
    log.append(event.text, Date{});
    const std::string &shown = log.events().back().message;
    for (unsigned char c : shown)
        require(c >= 0x20 && c != 0x7f);
    require(log.text().find('\n') == std::string::npos);
}

void checkPayload(ByteView payload)
{
    if (const auto message = decode(payload)) {
        if (const auto *event = std::get_if<HelperMessage::Event>(&message->value))
            checkLogged(*event);
        if (const auto framed = frame(*message)) {
            const auto again = decode(framed->view().subspan(4));
            require(again && *again == *message);
        }
    }
    try {
        ApplicationMessage::decode(payload);
    } catch (const ProfileError &) {
    }
}

std::vector<common::SecretBytes> frames(ByteView stream, std::size_t piece)
{
    HelperFrameDecoder decoder;
    std::vector<common::SecretBytes> payloads;
    try {
        for (std::size_t at = 0; at < stream.size(); at += piece)
            for (auto &payload : decoder.append(stream.subspan(at, std::min(piece, stream.size() - at))))
                payloads.push_back(std::move(payload));
        decoder.finish();
    } catch (const ProfileError &) {
    }
    require(decoder.bufferedSize() <= HelperFrameDecoder::maximumBuffered);
    return payloads;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *bytes, std::size_t size)
{
    if (size == 0)
        return 0;
    for (const auto &payload : frames(ByteView(bytes + 1, size - 1), 1 + bytes[0]))
        checkPayload(payload.view());
    return 0;
}
