/*
 * The keying transport: the only place that knows about the version exchange, KEXINIT, NEWKEYS,
 * strict key exchange, ext-info and re-exchange. Socket-free: the caller feeds received bytes,
 * drains output bytes, calls tick() at nextDeadline(), and reads events. Service packets pass up
 * as events and come down through send(); during a re-exchange they wait in a bounded queue.
 * io/poll_driver.cpp connects it to a descriptor.
 */
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ssh/hostkey/host_certificate.h"
#include "ssh/transport/algorithm_order.h"
#include "ssh/transport/events.h"
#include "ssh/transport/exchange_lines.h"
#include "ssh/transport/kexinit.h"
#include "ssh/transport/packet_codec.h"
#include "ssh/transport/rekey_deferral.h"

namespace ssh {

using Millis = std::chrono::milliseconds;

struct TransportConfig {
    AlgorithmOrder kex = defaultOrder(AlgorithmFamily::kex);
    AlgorithmOrder hostKey = defaultOrder(AlgorithmFamily::hostKey);
    AlgorithmOrder cipher = defaultOrder(AlgorithmFamily::cipher);
    std::vector<std::string> macs = defaultMacs();
    std::vector<std::string> compression = compressionNames(false); // zlib forms and "none", in order
    std::string softwareVersion = "Kestrune_0.1"; // sent as "SSH-2.0-" + this

    uint64_t rekeyBytes = uint64_t{1} << 30; // 0: no data limit
    Millis rekeyInterval = std::chrono::minutes(60); // 0: no time limit

    // The name and port connected to, for host-certificate principals and authority matches.
    std::string host;
    uint16_t port = 22;
    std::vector<TrustedAuthority> authorities;

    uint32_t gexMin = 2048, gexN = 3072, gexMax = 8192;
    size_t maxHeldBytes = 4u << 20; // service payloads waiting for a re-exchange to end
    Millis rekeyTimeout = std::chrono::seconds(60); // a started re-exchange ends the connection after it

    std::function<Millis()> monotonic; // default: steady clock
    std::function<uint64_t()> wallClock; // seconds since the epoch; default: system clock
};

class KexDriver;

// True when a direction must be re-keyed whatever the configured limits: at 2^31 packets (the
// ChaCha20-Poly1305 and GCM nonces come from the sequence number), and at the block limit of
// RFC 4344 for the cipher's block size (2^32 blocks of 16 bytes, 1 GiB for 8-byte blocks).
bool rekeyForced(uint64_t packets, uint64_t bytes, const CipherAlg &cipher);

class Transport {
public:
    explicit Transport(TransportConfig config);
    ~Transport();
    Transport(const Transport &) = delete;
    Transport &operator=(const Transport &) = delete;

    // Queues our identification line and first KEXINIT; call once after connecting.
    void start();

    // Output the socket has not taken yet beyond which channel data waits (TransportLink).
    static constexpr size_t outputHigh = 1u << 20;
    // Beyond this the caller stops reading: a server that reads nothing would have us owe it more
    // answers (to its requests, window adjustments) for as long as it sends. Channel data alone
    // never gets this far, so a busy transfer keeps reading.
    static constexpr size_t readingHigh = 2 * outputHigh;

    // What receive() or decodeWaiting() decodes at most, in payload bytes (and the packet that
    // crosses it): a read of compressed input may decode to many times its size, and the caller
    // looks at its own hold between calls. The packets left wait in the codec (inputWaiting()).
    static constexpr size_t decodedPerCall = 64 * 1024;

    // While an exchange waits for the caller's decision (the host key, or a re-exchange's weak
    // algorithms), the packets up to the server's NEWKEYS are decoded (a DISCONNECT among them
    // ends the wait with its reason); what follows is kept undecoded up to this many bytes, so
    // that a hang-up behind a burst of messages is still read, and no more.
    static constexpr size_t keptWhileDeciding = 4u << 20;

    // Socket side. While wantsInput() is false the caller stops reading: a decision waits with
    // keptWhileDeciding bytes kept, received packets wait to be decoded, or readingHigh of our
    // output waits.
    bool wantsInput() const
    {
        return phase_ != Phase::closed && !inputWaiting_ && out_.size() < readingHigh &&
               !(awaitingDecision_ && codec_.buffered() >= keptWhileDeciding);
    }
    // The host key (acceptHostKey()) or a re-exchange's weak algorithms (acceptAlgorithms()) wait
    // for the caller's decision.
    bool awaitingDecision() const { return awaitingDecision_ && phase_ != Phase::closed; }
    void receive(ByteView bytes);
    void receiveEof();
    // Received packets wait beyond what the last call decoded: decodeWaiting() takes the next ones.
    bool inputWaiting() const { return inputWaiting_ && phase_ != Phase::closed; }
    void decodeWaiting() { process(); }
    // The caller holds reading, or reads again. While held a started re-exchange's deadline
    // stands still, as the server's answer may wait unread; it runs on when reading resumes.
    // A re-exchange of ours due after a hold waits until the server has sent nothing for a while
    // of reading (or a minute of reading has passed without such a pause): what the hold left
    // unread would otherwise have to be answered into the queue of a re-exchange whose reply
    // waits behind it.
    void holdReading(bool held);
    ByteView output() const { return out_; }
    void consumeOutput(size_t n);
    // The re-exchange timer, or while a re-exchange runs (or waits for the server to pause) and
    // reading is not held, when its wait ends; or a count of repeated re-exchange lines, if sooner.
    // A re-exchange's deadline stands still while its weak algorithms wait for the caller.
    std::optional<Millis> nextDeadline() const;
    // The monotonic clock nextDeadline() is on (the configured one).
    Millis now() const;
    void tick();

    // Caller side.
    std::optional<Event> nextEvent();
    // A service payload (message number 5 or 50 and above). Busy when the re-exchange queue is full.
    Error send(SecretBytes payload);
    bool canSend() const;
    // An SSH_MSG_IGNORE of n random bytes (keepalives, traffic padding); only once ready.
    Error sendIgnore(size_t n);
    void acceptHostKey();
    // The caller goes on with the weak algorithms of event::WeakAlgorithms: the exchange sends
    // its NEWKEYS and completes.
    void acceptAlgorithms();
    void requestRekey();
    void disconnect(std::string_view text = "", Error why = Error::byApplication);
    // The caller ends with the transport still open: the count of repeated re-exchange lines not
    // told yet comes as a last log event.
    void endLog() { exchangeLines_.finish(); }

    bool ready() const { return phase_ == Phase::open; }
    bool closed() const { return phase_ == Phase::closed; }
    bool rekeying() const { return kex_ != nullptr; }
    const NegotiatedAlgorithms &negotiated() const { return negotiated_; }
    ByteView sessionId() const { return sessionId_; }
    const std::string &serverVersion() const { return serverVersion_; }
    // Extensions from SSH_MSG_EXT_INFO: server-sig-algs, as names.
    const std::vector<std::string> &serverSigAlgs() const { return serverSigAlgs_; }
    bool strictKex() const { return strict_; }
    // The host-key algorithms the server listed in its first KEXINIT (for the caller's warnings
    // about a weak key chosen because it is the one on record).
    const std::vector<std::string> &serverHostKeyAlgorithms() const { return serverHostKeys_; }

private:
    enum class Phase { version, firstKex, open, closed };
    struct KexState;

    void emit(Event e) { events_.push_back(std::move(e)); }
    void log(std::string text) { exchangeLines_.log(std::move(text)); }
    void fail(Error e, std::string detail = {});
    void closeWith(event::Closed closed);
    Error sendNow(ByteView payload);
    Error sendKexinit();
    void readVersion();
    void process();
    Error dispatch(SecretBytes &payload);
    Error onDisconnect(ByteView payload);
    Error onExtInfo(ByteView payload);
    void onDebug(ByteView payload);
    Error sendUnimplemented();
    Error onKexinit(const SecretBytes &payload);
    Error onKexMessage(uint8_t type, const SecretBytes &payload);
    Error onExchangeDone();
    void awaitDecision(Event question);
    void decided();
    Error sendNewkeys();
    Error onNewkeys(ByteView payload);
    void finishKex();
    Error install(bool outbound);
    bool compressionActive(const AlgorithmChoice &c) const;
    std::optional<Millis> rekeyDeadline() const;
    void checkRekeyTriggers();
    void startRekey(RekeyReason why);
    void beginRekey(RekeyReason why);
    void flushHeld();

    TransportConfig config_;
    Phase phase_ = Phase::version;
    PacketCodec codec_;
    Bytes out_;
    Bytes versionIn_;
    size_t versionLines_ = 0;
    std::string clientVersion_, serverVersion_;
    std::deque<Event> events_;
    ExchangeLines exchangeLines_;
    std::string detail_; // the sentence for the error a handler is returning

    std::unique_ptr<KexState> kex_;
    NegotiatedAlgorithms negotiated_;
    Bytes sessionId_;
    Bytes firstHostKey_;
    bool strict_ = false;
    bool awaitingDecision_ = false;
    bool authenticated_ = false;
    // EXT_INFO may come as the first packet after the first NEWKEYS and once more before
    // USERAUTH_SUCCESS (RFC 8308 section 2.4).
    bool extInfoNext_ = false;
    bool extInfoBeforeAuth_ = false;
    std::vector<std::string> serverSigAlgs_;
    std::vector<std::string> serverHostKeys_;
    std::deque<SecretBytes> held_;
    size_t heldBytes_ = 0;
    Millis lastKex_{0};
    bool inputWaiting_ = false;
    RekeyDeferral deferral_;
    Millis exchangeFrom_{0}; // a started re-exchange's start, in the deferral's reading time
};

} // namespace ssh
