/*
 * What the connection layer needs of the layer below: send a service packet, say whether there
 * is room for more, send an SSH_MSG_IGNORE, and end the connection on a protocol fault. The
 * keying transport implements it through TransportLink; tests implement it in memory.
 */
#pragma once

#include <string_view>

#include "ssh/base/bytes.h"
#include "ssh/base/error.h"
#include "ssh/transport/transport.h"

namespace ssh {

class PacketLink {
public:
    virtual ~PacketLink() = default;
    virtual Error send(SecretBytes payload) = 0;
    // False while written bytes pile up unsent or a re-exchange holds packets back: channel data
    // then waits in its channel, so reading a busy socket never grows memory without bound.
    virtual bool room() const = 0;
    virtual Error sendIgnore(size_t n) = 0;
    virtual void fail(std::string_view text) = 0;
};

// The transport as the connection layer's link.
class TransportLink final : public PacketLink {
public:
    explicit TransportLink(Transport &t) : t_(t) {}
    Error send(SecretBytes payload) override { return t_.send(std::move(payload)); }
    bool room() const override
    {
        return t_.canSend() && !t_.rekeying() && t_.output().size() < Transport::outputHigh;
    }
    Error sendIgnore(size_t n) override { return t_.sendIgnore(n); }
    void fail(std::string_view text) override { t_.disconnect(text, Error::protocol); }

private:
    Transport &t_;
};

} // namespace ssh
