/*
 * What the keying transport reports to its caller, in order, through Transport::nextEvent():
 * event-log lines, the host key to decide on, readiness, re-exchange start, the weak algorithms
 * a re-exchange waits on and its end, service packets for the layers above, and the end of the
 * connection.
 */
#pragma once

#include <string>
#include <variant>

#include "ssh/base/bytes.h"
#include "ssh/base/error.h"
#include "ssh/transport/kexinit.h"

namespace ssh {

enum class RekeyReason : uint8_t { dataSent, dataReceived, timeout, userRequest, serverRequest };

struct HostKeyOffer {
    std::string algorithm; // negotiated host-key algorithm
    std::string keyType; // the plain key's type ("ssh-ed25519"), also for a certificate
    Bytes keyBlob; // the plain public key (the certified key for a certificate)
    int bits = 0;
    std::string fingerprint; // "SHA256:..." of keyBlob
    bool certificate = false;
    bool certificateTrusted = false; // signed by a trusted authority, valid for this host now
    std::string certificateProblem; // why it is not trusted
    Bytes certificateBlob;
    std::string authorityFingerprint;
};

namespace event {
struct Log {
    std::string text;
    // Shown to the user at once, not only logged (a server's debug message marked for display).
    bool shown = false;
};
// The signature over the exchange hash verified; the caller answers with
// Transport::acceptHostKey() or ends the connection.
struct HostKey {
    HostKeyOffer offer;
};
// The first key exchange is complete: the caller may read negotiated() and send service requests.
struct Ready {};
struct RekeyStarted {
    RekeyReason reason;
};
// A re-exchange negotiated an algorithm below the caller's warning marker: its exchange is
// done but waits, its NEWKEYS unsent, for Transport::acceptAlgorithms() or the connection's
// end, as the first exchange waits for the host key.
struct WeakAlgorithms {
    NegotiatedAlgorithms algorithms;
};
struct RekeyDone {};
// A service packet for the layers above: message number 6, 50 and above during the login and
// the connection protocol's after it, or an UNIMPLEMENTED reply.
struct Packet {
    SecretBytes payload;
};
struct Closed {
    Error error;
    std::string message;
};
} // namespace event

using Event = std::variant<event::Log, event::HostKey, event::Ready, event::RekeyStarted,
                           event::WeakAlgorithms, event::RekeyDone, event::Packet, event::Closed>;

} // namespace ssh
