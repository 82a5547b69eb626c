/*
 * Agent replies: the identity list and the signature reply, by payload.
 */
#include <cstddef>
#include <cstdint>

#include "fuzz_input.h"
#include "ssh/agent/agent_client.h"

using namespace ssh;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    ByteView data(bytes, size);
    if (auto ids = agent_message::parseIdentities(data))
        for (const auto &id : *ids)
            fuzz::require(id.blob.size() < size);
    if (auto sig = agent_message::parseSignature(data))
        fuzz::require(sig->size() < size);
    return 0;
}
