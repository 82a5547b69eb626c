/*
 * The keying transport (see transport.h): version exchange, the per-phase dispatch of incoming
 * messages, key exchange and re-exchange around the driver in kex/, NEWKEYS with strict-mode
 * sequence resets, delayed compression, ext-info, and the one place errors end the connection.
 */
#include "ssh/transport/transport.h"

#include <algorithm>
#include <array>
#include <utility>

#include "ssh/base/bytes.h"
#include "ssh/base/sanitise.h"
#include "ssh/crypto/openssl.h"
#include "ssh/kex/kex_driver.h"
#include "ssh/wire/messages.h"

namespace ssh {
namespace {

constexpr size_t maxVersionLine = 255;
constexpr size_t maxBannerLines = 1024;
constexpr size_t maxBannerLine = 8192;
constexpr std::string_view strictClient = "kex-strict-c-v00@openssh.com";
constexpr std::string_view strictServer = "kex-strict-s-v00@openssh.com";
constexpr std::string_view extInfoClient = "ext-info-c";
// Before the first exchange completes nothing is authenticated: what waits undecoded may not
// grow past this, on top of what the host key's wait keeps (Transport::keptWhileDeciding).
constexpr size_t maxUnkeyedInput = 2 * maxPacket;
// What a held packet costs beyond its payload (its buffer and queue entry).
constexpr size_t heldPacketOverhead = 64;
constexpr uint64_t maxPacketsPerKey = uint64_t{1} << 31;
constexpr uint64_t maxSmallBlockBytes = uint64_t{1} << 30;
// After a hold, a re-exchange of ours waits for the server to send nothing for rekeyPause of
// reading, or for rekeyDeferral of reading at most (rekey_deferral.h).
constexpr Millis rekeyPause = std::chrono::seconds(2);
constexpr Millis rekeyDeferral = std::chrono::seconds(60);

constexpr std::array<std::string_view, 16> disconnectReasons{"unknown reason",
                                                             "host not allowed to connect",
                                                             "protocol error",
                                                             "key exchange failed",
                                                             "reserved",
                                                             "MAC error",
                                                             "compression error",
                                                             "service not available",
                                                             "protocol version not supported",
                                                             "host key not verifiable",
                                                             "connection lost",
                                                             "by application",
                                                             "too many connections",
                                                             "auth cancelled by user",
                                                             "no more auth methods available",
                                                             "illegal user name"};

std::string_view rekeyLine(RekeyReason r)
{
    switch (r) {
    case RekeyReason::dataSent: return "Initiating key re-exchange (too much data sent)";
    case RekeyReason::dataReceived: return "Initiating key re-exchange (too much data received)";
    case RekeyReason::timeout: return "Initiating key re-exchange (timeout)";
    case RekeyReason::userRequest: return "Initiating key re-exchange at user request";
    case RekeyReason::serverRequest: return "Server initiated key re-exchange";
    }
    return "";
}

// What a re-exchange chooses anew lies below the caller's marker: its host key is the one the
// first exchange verified, decided on then.
bool choosesWeak(const NegotiatedAlgorithms &n)
{
    return n.kex.belowWarn || n.cipherOut.belowWarn || n.cipherIn.belowWarn || n.macOut.belowWarn ||
           n.macIn.belowWarn;
}

} // namespace

bool rekeyForced(uint64_t packets, uint64_t bytes, const CipherAlg &cipher)
{
    if (packets >= maxPacketsPerKey)
        return true;
    if (cipher.ivLen == 0)
        return false; // stream ciphers: only the packet count counts
    const uint64_t limit =
        cipher.blockSize >= 16 ? (uint64_t{1} << 32) * cipher.blockSize : maxSmallBlockBytes;
    return bytes >= limit;
}

struct Transport::KexState {
    bool first = false;
    RekeyReason reason{};
    bool sentKexinit = false, gotKexinit = false;
    bool exchanged = false, sentNewkeys = false, gotNewkeys = false;
    bool ignoreGuess = false;
    Millis decidingFrom{0}; // a re-exchange's wait for the caller, from this reading time
    Bytes clientKexinit;
    NegotiatedAlgorithms neg;
    std::unique_ptr<KexDriver> driver;
    DirectionKeys keysOut, keysIn;
};

Transport::Transport(TransportConfig config)
    : config_(std::move(config)),
      exchangeLines_([this](std::string line) { emit(event::Log{std::move(line)}); },
                     [this] { return now(); }),
      deferral_(rekeyPause, rekeyDeferral)
{
    config_.kex = usableOrder(AlgorithmFamily::kex, config_.kex);
    config_.hostKey = usableOrder(AlgorithmFamily::hostKey, config_.hostKey);
    config_.cipher = usableOrder(AlgorithmFamily::cipher, config_.cipher);
    std::erase_if(config_.macs, [](const std::string &m) { return findMac(m) == nullptr; });
    if (!config_.monotonic)
        config_.monotonic = [] {
            return std::chrono::duration_cast<Millis>(std::chrono::steady_clock::now().time_since_epoch());
        };
    if (!config_.wallClock)
        config_.wallClock = [] {
            return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(
                                             std::chrono::system_clock::now().time_since_epoch())
                                             .count());
        };
}

Transport::~Transport() = default;

Millis Transport::now() const { return config_.monotonic(); }

void Transport::start()
{
    clientVersion_ = "SSH-2.0-" + config_.softwareVersion;
    out_.insert(out_.end(), clientVersion_.begin(), clientVersion_.end());
    out_.push_back('\r');
    out_.push_back('\n');
    log("We claim version: " + clientVersion_);
    kex_ = std::make_unique<KexState>();
    kex_->first = true;
    if (Error e = sendKexinit(); e != Error::none)
        fail(e);
}

void Transport::consumeOutput(size_t n)
{
    out_.erase(out_.begin(), out_.begin() + static_cast<std::ptrdiff_t>(std::min(n, out_.size())));
}

std::optional<Event> Transport::nextEvent()
{
    if (events_.empty())
        return std::nullopt;
    Event e = std::move(events_.front());
    events_.pop_front();
    return e;
}

void Transport::fail(Error e, std::string detail)
{
    if (phase_ == Phase::closed)
        return;
    std::string message = detail.empty() ? std::string(errorName(e)) : std::move(detail);
    if (uint32_t reason = disconnectReason(e)) {
        Bytes m;
        Writer w(m);
        w.u8(msg::disconnect);
        w.u32(reason);
        w.string(message);
        w.string("");
        codec_.send(m, out_);
    }
    closeWith(event::Closed{e, std::move(message)});
}

// The count of repeated re-exchange lines not told yet comes before the end.
void Transport::closeWith(event::Closed closed)
{
    phase_ = Phase::closed;
    kex_.reset();
    held_.clear();
    heldBytes_ = 0;
    exchangeLines_.end();
    exchangeLines_.finish();
    emit(std::move(closed));
}

void Transport::disconnect(std::string_view text, Error why) { fail(why, std::string(text)); }

Error Transport::sendNow(ByteView payload) { return codec_.send(payload, out_); }

void Transport::receive(ByteView bytes)
{
    if (phase_ == Phase::closed)
        return;
    if (phase_ == Phase::version) {
        versionIn_.insert(versionIn_.end(), bytes.begin(), bytes.end());
        readVersion();
    } else {
        codec_.feed(bytes);
    }
    if (auto why = deferral_.input(now()))
        beginRekey(*why);
    process();
    const size_t kept = awaitingDecision_ ? keptWhileDeciding : 0;
    if (phase_ == Phase::firstKex && codec_.buffered() > maxUnkeyedInput + kept)
        fail(Error::protocol, "Too much data from the server before the key exchange completed");
}

void Transport::receiveEof()
{
    Error concealed = codec_.concealedError();
    if (concealed != Error::none)
        fail(concealed);
    else
        fail(Error::connectionLost, "Server closed network connection");
}

void Transport::readVersion()
{
    while (phase_ == Phase::version) {
        auto nl = std::find(versionIn_.begin(), versionIn_.end(), '\n');
        if (nl == versionIn_.end()) {
            if (versionIn_.size() > maxBannerLine)
                fail(Error::versionMismatch, "Server's identification line is too long");
            return;
        }
        std::string line(versionIn_.begin(), nl);
        versionIn_.erase(versionIn_.begin(), nl + 1);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.starts_with("SSH-")) {
            if (++versionLines_ > maxBannerLines)
                fail(Error::versionMismatch, "Server sent no identification line");
            continue;
        }
        if (line.size() > maxVersionLine || line.find('\0') != std::string::npos ||
            !(line.starts_with("SSH-2.0-") || line.starts_with("SSH-1.99-"))) {
            fail(Error::versionMismatch,
                 "Server's identification is not SSH-2: " + sanitisePeerText(line, 255));
            return;
        }
        serverVersion_ = line;
        log("Remote version: " + sanitisePeerText(serverVersion_, 255));
        log("Using SSH protocol version 2");
        phase_ = Phase::firstKex;
        codec_.feed(versionIn_);
        versionIn_.clear();
    }
}

void Transport::process()
{
    size_t decoded = 0;
    inputWaiting_ = false;
    while (phase_ == Phase::firstKex || phase_ == Phase::open) {
        // Behind the server's NEWKEYS everything waits for the caller's decision.
        if (awaitingDecision_ && kex_->gotNewkeys)
            return;
        if (decoded >= decodedPerCall) {
            inputWaiting_ = true;
            break;
        }
        SecretBytes payload;
        Error err = Error::none;
        auto status = codec_.next(payload, err);
        if (status == PacketCodec::Status::needMore)
            break;
        if (status == PacketCodec::Status::failed)
            return fail(err);
        decoded += payload.size();
        if (Error e = dispatch(payload); e != Error::none)
            return fail(e, std::exchange(detail_, {}));
    }
    checkRekeyTriggers();
}

// What each phase lets the server send: transport messages are handled here, key-exchange
// messages only inside an exchange, service messages only once the first exchange is done.
Error Transport::dispatch(SecretBytes &payload)
{
    const uint8_t type = payload[0];
    const bool opening = phase_ == Phase::firstKex;
    const bool locked = kex_ && kex_->gotKexinit && !kex_->gotNewkeys;
    const bool ext_info_slot = std::exchange(extInfoNext_, false);
    auto refuse = [&](std::string why) {
        detail_ = why + " (message type " + std::to_string(type) + ")";
        return Error::protocol;
    };
    if (type == msg::disconnect)
        return onDisconnect(payload.view());
    if (type == msg::ignore || type == msg::debug || type == msg::unimplemented) {
        if (opening && strict_)
            return refuse("Unexpected message during strict key exchange");
        if (type == msg::unimplemented && !opening)
            emit(event::Packet{std::move(payload)});
        if (type == msg::debug && !opening)
            onDebug(payload.view());
        return Error::none;
    }
    if (type == msg::extInfo) {
        const bool before_auth = !authenticated_ && !extInfoBeforeAuth_;
        if (opening || locked || !(ext_info_slot || before_auth))
            return refuse("Unexpected extension information");
        if (!ext_info_slot)
            extInfoBeforeAuth_ = true;
        return onExtInfo(payload.view());
    }
    if (type == msg::kexinit) {
        if (locked)
            return refuse("Unexpected second KEXINIT");
        return onKexinit(payload);
    }
    if (type == msg::newkeys) {
        if (!locked || !kex_->exchanged)
            return refuse("Unexpected NEWKEYS");
        return onNewkeys(payload.view());
    }
    if (type >= msg::kexFirst && type <= msg::kexLast) {
        if (!locked || kex_->exchanged || !kex_->driver)
            return refuse("Unexpected key-exchange message");
        if (kex_->ignoreGuess) {
            kex_->ignoreGuess = false;
            return Error::none;
        }
        return onKexMessage(type, payload);
    }
    if (type == msg::serviceAccept || type >= msg::userauthRequest) {
        // RFC 4253 section 7.1 has a server send nothing but the exchange between its KEXINIT and
        // its NEWKEYS, yet some (python3-asyncssh) keep sending channel data during a re-exchange
        // they start; it is still authenticated under the current keys, so it passes.
        if (opening)
            return refuse("Unexpected message during key exchange");
        // Channels exist only once the user is logged in: a server that sends them earlier would
        // have them queue while a prompt is open.
        if (msg::isConnectionMessage(type) && !authenticated_)
            return refuse("Connection-protocol message before authentication");
        // After the login only the connection protocol is spoken: authentication numbers (60
        // among them) and the unassigned ones are unknown there.
        if (authenticated_ && type >= msg::userauthRequest && !msg::isConnectionMessage(type))
            return sendUnimplemented();
        bool auth_done = type == msg::userauthSuccess && !authenticated_;
        emit(event::Packet{std::move(payload)});
        if (auth_done) {
            authenticated_ = true;
            // Delayed compression starts with the packets after authentication succeeds.
            for (bool outbound : {true, false}) {
                const auto &c = outbound ? negotiated_.compressionOut : negotiated_.compressionIn;
                if (c.name != "zlib@openssh.com")
                    continue;
                bool ok = outbound ? codec_.setOutboundCompression(true) : codec_.setInboundCompression(true);
                if (!ok)
                    return Error::crypto;
                log(outbound ? "Started zlib (RFC1950) compression" : "Started zlib (RFC1950) decompression");
            }
        }
        return Error::none;
    }
    if (opening && strict_)
        return refuse("Unexpected message during strict key exchange");
    return sendUnimplemented();
}

// The answer to a message this side does not know, naming the packet by its sequence number.
Error Transport::sendUnimplemented()
{
    Bytes reply;
    Writer w(reply);
    w.u8(msg::unimplemented);
    w.u32(codec_.lastInboundSeq());
    return sendNow(reply);
}

// A debug message the server marks for display is shown, cleaned; the others are for a debugging
// user, whom this client does not ask for them.
void Transport::onDebug(ByteView payload)
{
    Reader r(payload);
    uint8_t type = 0;
    bool display = false;
    std::string_view text;
    if (r.u8(type) && r.boolean(display) && display && r.text(text))
        emit(event::Log{"Server debug message: " + sanitisePeerText(text), true});
}

Error Transport::onDisconnect(ByteView payload)
{
    Reader r(payload);
    uint8_t type;
    uint32_t reason = 0;
    std::string_view text;
    r.u8(type);
    r.u32(reason);
    r.text(text); // as long as the packet allows: the sanitiser cuts it
    std::string why(reason < disconnectReasons.size() ? disconnectReasons[reason] : disconnectReasons[0]);
    std::string message = "Server sent disconnect message type " + std::to_string(reason) + " (" + why + "):";
    message += " \"" + sanitisePeerText(r.ok() ? text : std::string_view{}) + "\"";
    closeWith(event::Closed{Error::peerDisconnected, std::move(message)});
    return Error::none;
}

Error Transport::onExtInfo(ByteView payload)
{
    Reader r(payload);
    uint8_t type;
    uint32_t count;
    if (!r.u8(type) || !r.u32(count) || count > 64)
        return Error::protocol;
    for (uint32_t i = 0; i < count; i++) {
        std::string name;
        std::string_view value;
        if (!r.name(name, 256) || !r.text(value, kMaxNameListLength))
            return Error::protocol;
        if (name == "server-sig-algs" && !splitNameList(value, serverSigAlgs_))
            return Error::protocol;
    }
    return r.done() ? Error::none : Error::protocol;
}

Error Transport::sendKexinit()
{
    KexinitLists l;
    l.kex = config_.kex.names;
    if (kex_->first) {
        l.kex.emplace_back(extInfoClient);
        l.kex.emplace_back(strictClient);
        l.hostKey = config_.hostKey.names;
    } else {
        // A re-exchange keeps the host key the first exchange verified.
        l.hostKey = {negotiated_.hostKey.name};
    }
    l.cipherCs = l.cipherSc = config_.cipher.names;
    l.macCs = l.macSc = config_.macs;
    l.compCs = l.compSc = config_.compression;
    kex_->clientKexinit = buildKexinit(l);
    kex_->sentKexinit = true;
    return sendNow(kex_->clientKexinit);
}

Error Transport::onKexinit(const SecretBytes &payload)
{
    KexinitLists theirs;
    if (!parseKexinit(payload.view(), theirs))
        return Error::protocol;
    if (!kex_)
        beginRekey(RekeyReason::serverRequest);
    if (phase_ == Phase::closed)
        return Error::none;
    KexState &k = *kex_;
    k.gotKexinit = true;
    if (k.first) {
        strict_ = std::find(theirs.kex.begin(), theirs.kex.end(), strictServer) != theirs.kex.end();
        if (strict_ && codec_.lastInboundSeq() != 0) {
            detail_ = "Strict key exchange violated: KEXINIT was not the server's first packet";
            return Error::protocol;
        }
        if (strict_)
            log("Using strict key exchange");
        serverHostKeys_ = theirs.hostKey;
    }
    ClientOrders ours{config_.kex, config_.hostKey, config_.cipher, config_.macs, config_.compression};
    AlgorithmOrder rekey_host_key{{negotiated_.hostKey.name}, SIZE_MAX};
    ClientOrders rekey_orders{config_.kex, rekey_host_key, config_.cipher, config_.macs, config_.compression};
    if (Error e = negotiate(k.first ? ours : rekey_orders, theirs, k.neg, detail_); e != Error::none)
        return e;
    if (!k.first)
        k.neg.hostKey.belowWarn = negotiated_.hostKey.belowWarn;
    negotiated_ = k.neg;
    k.ignoreGuess = k.neg.serverGuessedWrong;
    log("Using host key algorithm " + k.neg.hostKey.name);

    KexInputs in{clientVersion_,  serverVersion_,
                 k.clientKexinit, Bytes(payload.data(), payload.data() + payload.size()),
                 config_.gexMin,  config_.gexN,
                 config_.gexMax};
    k.driver = std::make_unique<KexDriver>(
        *k.neg.kexMethod, *k.neg.hostKeyAlg, std::move(in),
        [this](const SecretBytes &p) { return sendNow(p.view()); },
        [this](std::string line) { log(std::move(line)); });
    return k.driver->start();
}

Error Transport::onKexMessage(uint8_t type, const SecretBytes &payload)
{
    Reader r(payload.view());
    uint8_t skip;
    r.u8(skip);
    bool done = false;
    if (Error e = kex_->driver->handle(type, r, done); e != Error::none) {
        if (e == Error::hostKeyInvalid)
            detail_ = "Host key signature does not verify, or the host key is malformed";
        return e;
    }
    return done ? onExchangeDone() : Error::none;
}

Error Transport::onExchangeDone()
{
    KexState &k = *kex_;
    KexResult &res = k.driver->result();
    k.exchanged = true;
    if (k.first)
        sessionId_ = res.h;
    const NegotiatedAlgorithms &n = k.neg;
    auto derive = [&](char letter, size_t len) {
        return deriveKey(res.md, res.k, res.h, letter, sessionId_, len);
    };
    k.keysOut = {derive('A', n.cipherOutAlg->ivLen), derive('C', n.cipherOutAlg->keyLen),
                 derive('E', n.macOutAlg ? n.macOutAlg->keyLen : 0)};
    k.keysIn = {derive('B', n.cipherInAlg->ivLen), derive('D', n.cipherInAlg->keyLen),
                derive('F', n.macInAlg ? n.macInAlg->keyLen : 0)};
    if (!k.first) {
        if (res.hostKeyBlob != firstHostKey_) {
            detail_ = "Host key changed during key re-exchange";
            return Error::hostKeyChanged;
        }
        if (!choosesWeak(n))
            return sendNewkeys();
        kex_->decidingFrom = deferral_.readingTime(now());
        awaitDecision(event::WeakAlgorithms{n});
        return Error::none;
    }
    firstHostKey_ = res.hostKeyBlob;
    HostKeyOffer offer;
    offer.algorithm = n.hostKey.name;
    offer.keyType = res.key->type();
    offer.keyBlob = res.key->blob();
    offer.bits = res.key->bits();
    offer.fingerprint = sha256Fingerprint(offer.keyBlob);
    log("Host key fingerprint is: " + offer.keyType + " " + std::to_string(offer.bits) + " " +
        offer.fingerprint);
    if (res.certificate) {
        offer.certificate = true;
        offer.certificateBlob = res.hostKeyBlob;
        offer.authorityFingerprint = sha256Fingerprint(res.certificate->caBlob);
        offer.certificateProblem = checkHostCertificate(*res.certificate, config_.authorities, config_.host,
                                                        config_.port, config_.wallClock());
        offer.certificateTrusted = offer.certificateProblem.empty();
        log(offer.certificateTrusted
                ? "Host certificate signed by trusted authority " + offer.authorityFingerprint
                : "Host certificate not trusted: " + offer.certificateProblem);
    }
    awaitDecision(event::HostKey{std::move(offer)});
    return Error::none;
}

// The exchange goes no further than the server's NEWKEYS until the caller answers `question`.
void Transport::awaitDecision(Event question)
{
    awaitingDecision_ = true;
    emit(std::move(question));
}

void Transport::acceptHostKey()
{
    if (awaitingDecision() && kex_->first)
        decided();
}

// The time the caller took does not count towards the re-exchange's deadline: the server
// waits on us meanwhile.
void Transport::acceptAlgorithms()
{
    if (!awaitingDecision() || kex_->first)
        return;
    exchangeFrom_ += deferral_.readingTime(now()) - kex_->decidingFrom;
    decided();
}

void Transport::decided()
{
    awaitingDecision_ = false;
    if (Error e = sendNewkeys(); e != Error::none)
        return fail(e);
    process();
}

Error Transport::sendNewkeys()
{
    uint8_t m = msg::newkeys;
    if (Error e = sendNow(ByteView(&m, 1)); e != Error::none)
        return e;
    kex_->sentNewkeys = true;
    if (Error e = install(true); e != Error::none)
        return e;
    if (kex_->gotNewkeys)
        finishKex();
    else
        flushHeld();
    return Error::none;
}

Error Transport::onNewkeys(ByteView payload)
{
    if (payload.size() != 1)
        return Error::protocol;
    kex_->gotNewkeys = true;
    if (kex_->first)
        extInfoNext_ = true;
    if (Error e = install(false); e != Error::none)
        return e;
    if (kex_->sentNewkeys)
        finishKex();
    return Error::none;
}

bool Transport::compressionActive(const AlgorithmChoice &c) const
{
    return c.name == "zlib" || (c.name == "zlib@openssh.com" && authenticated_);
}

Error Transport::install(bool outbound)
{
    const NegotiatedAlgorithms &n = kex_->neg;
    const CipherAlg &cipher = *(outbound ? n.cipherOutAlg : n.cipherInAlg);
    const MacAlg *mac = outbound ? n.macOutAlg : n.macInAlg;
    DirectionKeys &keys = outbound ? kex_->keysOut : kex_->keysIn;
    auto protection = makeProtection(cipher, mac, outbound, keys);
    keys = DirectionKeys{};
    if (!protection)
        return Error::crypto;
    const std::string dir = outbound ? "outbound" : "inbound";
    bool compress = compressionActive(outbound ? n.compressionOut : n.compressionIn);
    bool ok;
    if (outbound) {
        codec_.setOutbound(std::move(protection), strict_);
        ok = codec_.setOutboundCompression(compress);
    } else {
        codec_.setInbound(std::move(protection), strict_);
        ok = codec_.setInboundCompression(compress);
    }
    if (!ok)
        return Error::crypto;
    log("Initialised " + std::string(cipher.label) + " " + dir + " encryption");
    if (mac)
        log("Initialised " + std::string(mac->label) + " " + dir + " MAC algorithm");
    if (compress)
        log(outbound ? "Initialised zlib (RFC1950) compression" : "Initialised zlib (RFC1950) decompression");
    return Error::none;
}

void Transport::finishKex()
{
    bool first = kex_->first;
    kex_.reset();
    lastKex_ = now();
    if (first) {
        phase_ = Phase::open;
        emit(event::Ready{});
    } else {
        log("Key re-exchange complete");
        exchangeLines_.end();
        emit(event::RekeyDone{});
    }
    flushHeld();
}

void Transport::flushHeld()
{
    while (!held_.empty() && !(kex_ && !kex_->sentNewkeys) && phase_ != Phase::closed) {
        SecretBytes p = std::move(held_.front());
        held_.pop_front();
        heldBytes_ -= p.size() + heldPacketOverhead;
        if (Error e = sendNow(p.view()); e != Error::none)
            return fail(e);
    }
}

Error Transport::send(SecretBytes payload)
{
    if (phase_ == Phase::closed)
        return Error::connectionLost;
    if (payload.empty() || (payload[0] != msg::serviceRequest && payload[0] < msg::userauthRequest))
        return Error::protocol;
    if (phase_ != Phase::open || (kex_ && !kex_->sentNewkeys) || !held_.empty()) {
        const size_t cost = payload.size() + heldPacketOverhead;
        if (heldBytes_ + cost > config_.maxHeldBytes)
            return Error::busy;
        heldBytes_ += cost;
        held_.push_back(std::move(payload));
        return Error::none;
    }
    Error e = sendNow(payload.view());
    if (e != Error::none)
        return e;
    checkRekeyTriggers();
    return Error::none;
}

Error Transport::sendIgnore(size_t n)
{
    if (phase_ != Phase::open)
        return phase_ == Phase::closed ? Error::connectionLost : Error::busy;
    if (n > maxPacket - 1024)
        return Error::packetTooLarge;
    SecretBytes filler(n);
    randomBytes(filler.span());
    SecretBytes m;
    SecretWriter w(m);
    w.u8(msg::ignore);
    w.string(filler.view());
    Error e = sendNow(m.view());
    checkRekeyTriggers();
    return e;
}

bool Transport::canSend() const { return phase_ != Phase::closed && heldBytes_ < config_.maxHeldBytes; }

void Transport::requestRekey()
{
    if (phase_ == Phase::open && !kex_ && !deferral_.waiting())
        startRekey(RekeyReason::userRequest);
}

// A re-exchange of ours begins now unless a hold may have left input unread: that is read and
// answered first, as every answer owed during the exchange would wait in held_ behind the
// server's reply.
void Transport::startRekey(RekeyReason why)
{
    if (deferral_.mayBegin(why, now()))
        beginRekey(why);
}

void Transport::beginRekey(RekeyReason why)
{
    deferral_.begun();
    exchangeLines_.begin();
    log(std::string(rekeyLine(why)));
    emit(event::RekeyStarted{why});
    kex_ = std::make_unique<KexState>();
    kex_->reason = why;
    exchangeFrom_ = deferral_.readingTime(now());
    if (Error e = sendKexinit(); e != Error::none)
        fail(e);
}

// The configured limit may wait for a hold's input to be read; the cipher's own may not.
void Transport::checkRekeyTriggers()
{
    if (phase_ != Phase::open || kex_)
        return;
    const uint64_t limit = config_.rekeyBytes;
    const uint64_t bytesOut = codec_.bytesOut(), bytesIn = codec_.bytesIn();
    if (rekeyForced(codec_.packetsOut(), bytesOut, *negotiated_.cipherOutAlg))
        beginRekey(RekeyReason::dataSent);
    else if (rekeyForced(codec_.packetsIn(), bytesIn, *negotiated_.cipherInAlg))
        beginRekey(RekeyReason::dataReceived);
    else if (limit != 0 && bytesOut >= limit)
        startRekey(RekeyReason::dataSent);
    else if (limit != 0 && bytesIn >= limit)
        startRekey(RekeyReason::dataReceived);
}

std::optional<Millis> Transport::nextDeadline() const
{
    const std::optional<Millis> rekey = rekeyDeadline(), count = exchangeLines_.nextDeadline();
    return !count || (rekey && *rekey < *count) ? rekey : count;
}

std::optional<Millis> Transport::rekeyDeadline() const
{
    if (phase_ != Phase::open)
        return std::nullopt;
    if (kex_) {
        if (config_.rekeyTimeout.count() <= 0 || awaitingDecision_)
            return std::nullopt;
        return deferral_.whenRead(exchangeFrom_ + config_.rekeyTimeout);
    }
    if (deferral_.waiting())
        return deferral_.deadline();
    if (config_.rekeyInterval.count() <= 0)
        return std::nullopt;
    return lastKex_ + config_.rekeyInterval;
}

void Transport::holdReading(bool held) { deferral_.hold(held, now()); }

void Transport::tick()
{
    exchangeLines_.tick();
    auto deadline = rekeyDeadline();
    if (!deadline || now() < *deadline)
        return;
    if (kex_)
        return fail(Error::kexFailed, "The server did not complete the key re-exchange in time");
    if (deferral_.waiting()) {
        if (auto why = deferral_.due(now()))
            beginRekey(*why);
        return;
    }
    startRekey(RekeyReason::timeout);
}

} // namespace ssh
