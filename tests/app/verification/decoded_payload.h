/*
 * A fixture's channel payload decoded by the message's own reader, as the helper's peer reads it.
 */
#pragma once

#include "bytes/bytes.h"

#include <string>

namespace verification_test {

template <class Message>
Message decodedPayload(const std::string &payload)
{
    return Message::decode(common::asBytes(payload));
}

} // namespace verification_test
