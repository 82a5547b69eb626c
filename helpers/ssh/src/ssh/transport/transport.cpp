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

constexpr size_t kMaxVersionLine = 255;
constexpr size_t kMaxBannerLines = 1024;
constexpr size_t kMaxBannerLine = 8192;
constexpr std::string_view kStrictClient = "kex-strict-c-v00@openssh.com";
constexpr std::string_view kStrictServer = "kex-strict-s-v00@openssh.com";
constexpr std::string_view kExtInfoClient = "ext-info-c";
// Before the first NEWKEYS nothing is authenticated: a host-key question left open may not
// let the server fill memory with what it sends meanwhile.
constexpr size_t kMaxUnkeyedInput = 2 * kMaxPacket;
// What a held packet costs beyond its payload (its buffer and queue entry).
constexpr size_t kHeldPacketOverhead = 64;
constexpr uint64_t kMaxPacketsPerKey = uint64_t{1} << 31;
constexpr uint64_t kMaxSmallBlockBytes = uint64_t{1} << 30;

constexpr std::array<std::string_view, 16> kDisconnectReasons{"unknown reason",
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
    case RekeyReason::DataSent: return "Initiating key re-exchange (too much data sent)";
    case RekeyReason::DataReceived: return "Initiating key re-exchange (too much data received)";
    case RekeyReason::Timeout: return "Initiating key re-exchange (timeout)";
    case RekeyReason::UserRequest: return "Initiating key re-exchange at user request";
    case RekeyReason::ServerRequest: return "Server initiated key re-exchange";
    }
    return "";
}

} // namespace

bool rekeyForced(uint64_t packets, uint64_t bytes, const CipherAlg &cipher)
{
    if (packets >= kMaxPacketsPerKey)
        return true;
    if (cipher.iv_len == 0)
        return false; // stream ciphers: only the packet count counts
    const uint64_t limit =
        cipher.block_size >= 16 ? (uint64_t{1} << 32) * cipher.block_size : kMaxSmallBlockBytes;
    return bytes >= limit;
}

struct Transport::KexState {
    bool first = false;
    Millis started{0};
    RekeyReason reason{};
    bool sent_kexinit = false, got_kexinit = false;
    bool exchanged = false, sent_newkeys = false, got_newkeys = false;
    bool ignore_guess = false;
    Bytes i_c;
    NegotiatedAlgorithms neg;
    std::unique_ptr<KexDriver> driver;
    DirectionKeys keys_out, keys_in;
};

Transport::Transport(TransportConfig config) : config_(std::move(config))
{
    config_.kex = usableOrder(AlgorithmFamily::Kex, config_.kex);
    config_.host_key = usableOrder(AlgorithmFamily::HostKey, config_.host_key);
    config_.cipher = usableOrder(AlgorithmFamily::Cipher, config_.cipher);
    std::erase_if(config_.macs, [](const std::string &m) { return findMac(m) == nullptr; });
    if (!config_.monotonic)
        config_.monotonic = [] {
            return std::chrono::duration_cast<Millis>(std::chrono::steady_clock::now().time_since_epoch());
        };
    if (!config_.wall_clock)
        config_.wall_clock = [] {
            return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(
                                             std::chrono::system_clock::now().time_since_epoch())
                                             .count());
        };
}

Transport::~Transport() = default;

Millis Transport::now() const { return config_.monotonic(); }

void Transport::start()
{
    v_c_ = "SSH-2.0-" + config_.software_version;
    out_.insert(out_.end(), v_c_.begin(), v_c_.end());
    out_.push_back('\r');
    out_.push_back('\n');
    log("We claim version: " + v_c_);
    kex_ = std::make_unique<KexState>();
    kex_->first = true;
    if (Error e = sendKexinit(); e != Error::None)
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
    if (phase_ == Phase::Closed)
        return;
    std::string message = detail.empty() ? std::string(errorName(e)) : std::move(detail);
    if (uint32_t reason = disconnectReason(e)) {
        Bytes m;
        Writer w(m);
        w.u8(msg::kDisconnect);
        w.u32(reason);
        w.string(message);
        w.string("");
        codec_.send(m, out_);
    }
    phase_ = Phase::Closed;
    kex_.reset();
    held_.clear();
    held_bytes_ = 0;
    emit(event::Closed{e, std::move(message)});
}

void Transport::disconnect(std::string_view text, Error why) { fail(why, std::string(text)); }

Error Transport::sendNow(ByteView payload) { return codec_.send(payload, out_); }

void Transport::receive(ByteView bytes)
{
    if (phase_ == Phase::Closed)
        return;
    if (phase_ == Phase::Version) {
        version_in_.insert(version_in_.end(), bytes.begin(), bytes.end());
        readVersion();
    } else {
        codec_.feed(bytes);
    }
    process();
    if (phase_ == Phase::FirstKex && codec_.buffered() > kMaxUnkeyedInput)
        fail(Error::Protocol, "Too much data from the server before the key exchange completed");
}

void Transport::receiveEof()
{
    Error concealed = codec_.concealedError();
    if (concealed != Error::None)
        fail(concealed);
    else
        fail(Error::ConnectionLost, "Server closed network connection");
}

void Transport::readVersion()
{
    while (phase_ == Phase::Version) {
        auto nl = std::find(version_in_.begin(), version_in_.end(), '\n');
        if (nl == version_in_.end()) {
            if (version_in_.size() > kMaxBannerLine)
                fail(Error::VersionMismatch, "Server's identification line is too long");
            return;
        }
        std::string line(version_in_.begin(), nl);
        version_in_.erase(version_in_.begin(), nl + 1);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.starts_with("SSH-")) {
            if (++version_lines_ > kMaxBannerLines)
                fail(Error::VersionMismatch, "Server sent no identification line");
            continue;
        }
        if (line.size() > kMaxVersionLine || line.find('\0') != std::string::npos ||
            !(line.starts_with("SSH-2.0-") || line.starts_with("SSH-1.99-"))) {
            fail(Error::VersionMismatch,
                 "Server's identification is not SSH-2: " + sanitisePeerText(line, 255));
            return;
        }
        v_s_ = line;
        log("Remote version: " + sanitisePeerText(v_s_, 255));
        log("Using SSH protocol version 2");
        phase_ = Phase::FirstKex;
        codec_.feed(version_in_);
        version_in_.clear();
    }
}

void Transport::process()
{
    while (phase_ == Phase::FirstKex || phase_ == Phase::Open) {
        if (awaiting_host_key_)
            return;
        SecretBytes payload;
        Error err = Error::None;
        auto status = codec_.next(payload, err);
        if (status == PacketCodec::Status::NeedMore)
            break;
        if (status == PacketCodec::Status::Failed)
            return fail(err);
        if (Error e = dispatch(payload); e != Error::None)
            return fail(e, std::exchange(detail_, {}));
    }
    checkRekeyTriggers();
}

// What each phase lets the server send: transport messages are handled here, key-exchange
// messages only inside an exchange, service messages only once the first exchange is done.
Error Transport::dispatch(SecretBytes &payload)
{
    const uint8_t type = payload[0];
    const bool opening = phase_ == Phase::FirstKex;
    const bool locked = kex_ && kex_->got_kexinit && !kex_->got_newkeys;
    const bool ext_info_slot = std::exchange(ext_info_next_, false);
    auto refuse = [&](std::string why) {
        detail_ = why + " (message type " + std::to_string(type) + ")";
        return Error::Protocol;
    };
    if (type == msg::kDisconnect)
        return onDisconnect(payload.view());
    if (type == msg::kIgnore || type == msg::kDebug || type == msg::kUnimplemented) {
        if (opening && strict_)
            return refuse("Unexpected message during strict key exchange");
        if (type == msg::kUnimplemented && !opening)
            emit(event::Packet{std::move(payload)});
        return Error::None;
    }
    if (type == msg::kExtInfo) {
        const bool before_auth = !authenticated_ && !ext_info_before_auth_;
        if (opening || locked || !(ext_info_slot || before_auth))
            return refuse("Unexpected extension information");
        if (!ext_info_slot)
            ext_info_before_auth_ = true;
        return onExtInfo(payload.view());
    }
    if (type == msg::kKexinit) {
        if (locked)
            return refuse("Unexpected second KEXINIT");
        return onKexinit(payload);
    }
    if (type == msg::kNewkeys) {
        if (!locked || !kex_->exchanged)
            return refuse("Unexpected NEWKEYS");
        return onNewkeys(payload.view());
    }
    if (type >= msg::kKexFirst && type <= msg::kKexLast) {
        if (!locked || kex_->exchanged || !kex_->driver)
            return refuse("Unexpected key-exchange message");
        if (kex_->ignore_guess) {
            kex_->ignore_guess = false;
            return Error::None;
        }
        return onKexMessage(type, payload);
    }
    if (type == msg::kServiceAccept || type >= msg::kUserauthRequest) {
        // RFC 4253 section 7.1 has a server send nothing but the exchange between its KEXINIT and
        // its NEWKEYS, yet some (python3-asyncssh) keep sending channel data during a re-exchange
        // they start; it is still authenticated under the current keys, so it passes.
        if (opening)
            return refuse("Unexpected message during key exchange");
        // Channels exist only once the user is logged in: a server that sends them earlier would
        // have them queue while a prompt is open.
        if (type >= msg::kGlobalRequest && type <= msg::kChannelFailure && !authenticated_)
            return refuse("Connection-protocol message before authentication");
        bool auth_done = type == msg::kUserauthSuccess && !authenticated_;
        emit(event::Packet{std::move(payload)});
        if (auth_done) {
            authenticated_ = true;
            // Delayed compression starts with the packets after authentication succeeds.
            for (bool outbound : {true, false}) {
                const auto &c = outbound ? negotiated_.compression_out : negotiated_.compression_in;
                if (c.name != "zlib@openssh.com")
                    continue;
                bool ok = outbound ? codec_.setOutboundCompression(true) : codec_.setInboundCompression(true);
                if (!ok)
                    return Error::Crypto;
                log(outbound ? "Started zlib (RFC1950) compression" : "Started zlib (RFC1950) decompression");
            }
        }
        return Error::None;
    }
    if (opening && strict_)
        return refuse("Unexpected message during strict key exchange");
    Bytes reply;
    Writer w(reply);
    w.u8(msg::kUnimplemented);
    w.u32(codec_.lastInboundSeq());
    return sendNow(reply);
}

Error Transport::onDisconnect(ByteView payload)
{
    Reader r(payload);
    uint8_t type;
    uint32_t reason = 0;
    std::string_view text;
    r.u8(type);
    r.u32(reason);
    r.text(text, 65536);
    std::string why(reason < kDisconnectReasons.size() ? kDisconnectReasons[reason] : kDisconnectReasons[0]);
    std::string message = "Server sent disconnect message type " + std::to_string(reason) + " (" + why + "):";
    message += " \"" + sanitisePeerText(r.ok() ? text : std::string_view{}) + "\"";
    phase_ = Phase::Closed;
    kex_.reset();
    held_.clear();
    held_bytes_ = 0;
    emit(event::Closed{Error::PeerDisconnected, std::move(message)});
    return Error::None;
}

Error Transport::onExtInfo(ByteView payload)
{
    Reader r(payload);
    uint8_t type;
    uint32_t count;
    if (!r.u8(type) || !r.u32(count) || count > 64)
        return Error::Protocol;
    for (uint32_t i = 0; i < count; i++) {
        std::string name;
        std::string_view value;
        if (!r.name(name, 256) || !r.text(value, kMaxNameListLength))
            return Error::Protocol;
        if (name == "server-sig-algs" && !splitNameList(value, server_sig_algs_))
            return Error::Protocol;
    }
    return r.done() ? Error::None : Error::Protocol;
}

Error Transport::sendKexinit()
{
    KexinitLists l;
    l.kex = config_.kex.names;
    if (kex_->first) {
        l.kex.emplace_back(kExtInfoClient);
        l.kex.emplace_back(kStrictClient);
        l.host_key = config_.host_key.names;
    } else {
        // A re-exchange keeps the host key the first exchange verified.
        l.host_key = {negotiated_.host_key.name};
    }
    l.cipher_cs = l.cipher_sc = config_.cipher.names;
    l.mac_cs = l.mac_sc = config_.macs;
    l.comp_cs = l.comp_sc = config_.compression;
    kex_->i_c = buildKexinit(l);
    kex_->sent_kexinit = true;
    return sendNow(kex_->i_c);
}

Error Transport::onKexinit(const SecretBytes &payload)
{
    KexinitLists theirs;
    if (!parseKexinit(payload.view(), theirs))
        return Error::Protocol;
    if (!kex_)
        beginRekey(RekeyReason::ServerRequest);
    if (phase_ == Phase::Closed)
        return Error::None;
    KexState &k = *kex_;
    k.got_kexinit = true;
    if (k.first) {
        strict_ = std::find(theirs.kex.begin(), theirs.kex.end(), kStrictServer) != theirs.kex.end();
        if (strict_ && codec_.lastInboundSeq() != 0) {
            detail_ = "Strict key exchange violated: KEXINIT was not the server's first packet";
            return Error::Protocol;
        }
        if (strict_)
            log("Using strict key exchange");
        server_host_keys_ = theirs.host_key;
    }
    ClientOrders ours{config_.kex, config_.host_key, config_.cipher, config_.macs, config_.compression};
    AlgorithmOrder rekey_host_key{{negotiated_.host_key.name}, SIZE_MAX};
    ClientOrders rekey_orders{config_.kex, rekey_host_key, config_.cipher, config_.macs, config_.compression};
    if (Error e = negotiate(k.first ? ours : rekey_orders, theirs, k.neg, detail_); e != Error::None)
        return e;
    if (!k.first)
        k.neg.host_key.below_warn = negotiated_.host_key.below_warn;
    negotiated_ = k.neg;
    k.ignore_guess = k.neg.server_guessed_wrong;
    log("Using host key algorithm " + k.neg.host_key.name);

    KexInputs in{v_c_,
                 v_s_,
                 k.i_c,
                 Bytes(payload.data(), payload.data() + payload.size()),
                 config_.gex_min,
                 config_.gex_n,
                 config_.gex_max};
    k.driver = std::make_unique<KexDriver>(
        *k.neg.kex_method, *k.neg.host_key_alg, std::move(in),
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
    if (Error e = kex_->driver->handle(type, r, done); e != Error::None) {
        if (e == Error::HostKeyInvalid)
            detail_ = "Host key signature does not verify, or the host key is malformed";
        return e;
    }
    return done ? onExchangeDone() : Error::None;
}

Error Transport::onExchangeDone()
{
    KexState &k = *kex_;
    KexResult &res = k.driver->result();
    k.exchanged = true;
    if (k.first)
        session_id_ = res.h;
    const NegotiatedAlgorithms &n = k.neg;
    auto derive = [&](char letter, size_t len) {
        return deriveKey(res.md, res.k, res.h, letter, session_id_, len);
    };
    k.keys_out = {derive('A', n.cipher_out_alg->iv_len), derive('C', n.cipher_out_alg->key_len),
                  derive('E', n.mac_out_alg ? n.mac_out_alg->key_len : 0)};
    k.keys_in = {derive('B', n.cipher_in_alg->iv_len), derive('D', n.cipher_in_alg->key_len),
                 derive('F', n.mac_in_alg ? n.mac_in_alg->key_len : 0)};
    if (!k.first) {
        if (res.k_s != first_host_key_) {
            detail_ = "Host key changed during key re-exchange";
            return Error::HostKeyChanged;
        }
        return sendNewkeys();
    }
    first_host_key_ = res.k_s;
    HostKeyOffer offer;
    offer.algorithm = n.host_key.name;
    offer.key_type = res.key->type();
    offer.key_blob = res.key->blob();
    offer.bits = res.key->bits();
    offer.fingerprint = sha256Fingerprint(offer.key_blob);
    log("Host key fingerprint is: " + offer.key_type + " " + std::to_string(offer.bits) + " " +
        offer.fingerprint);
    if (res.certificate) {
        offer.certificate = true;
        offer.certificate_blob = res.k_s;
        offer.authority_fingerprint = sha256Fingerprint(res.certificate->ca_blob);
        offer.certificate_problem = checkHostCertificate(*res.certificate, config_.authorities, config_.host,
                                                         config_.port, config_.wall_clock());
        offer.certificate_trusted = offer.certificate_problem.empty();
        log(offer.certificate_trusted
                ? "Host certificate signed by trusted authority " + offer.authority_fingerprint
                : "Host certificate not trusted: " + offer.certificate_problem);
    }
    awaiting_host_key_ = true;
    emit(event::HostKey{std::move(offer)});
    return Error::None;
}

void Transport::acceptHostKey()
{
    if (!awaiting_host_key_ || phase_ == Phase::Closed)
        return;
    awaiting_host_key_ = false;
    if (Error e = sendNewkeys(); e != Error::None)
        return fail(e);
    process();
}

Error Transport::sendNewkeys()
{
    uint8_t m = msg::kNewkeys;
    if (Error e = sendNow(ByteView(&m, 1)); e != Error::None)
        return e;
    kex_->sent_newkeys = true;
    if (Error e = install(true); e != Error::None)
        return e;
    if (kex_->got_newkeys)
        finishKex();
    else
        flushHeld();
    return Error::None;
}

Error Transport::onNewkeys(ByteView payload)
{
    if (payload.size() != 1)
        return Error::Protocol;
    kex_->got_newkeys = true;
    if (kex_->first)
        ext_info_next_ = true;
    if (Error e = install(false); e != Error::None)
        return e;
    if (kex_->sent_newkeys)
        finishKex();
    return Error::None;
}

bool Transport::compressionActive(const AlgorithmChoice &c) const
{
    return c.name == "zlib" || (c.name == "zlib@openssh.com" && authenticated_);
}

Error Transport::install(bool outbound)
{
    const NegotiatedAlgorithms &n = kex_->neg;
    const CipherAlg &cipher = *(outbound ? n.cipher_out_alg : n.cipher_in_alg);
    const MacAlg *mac = outbound ? n.mac_out_alg : n.mac_in_alg;
    DirectionKeys &keys = outbound ? kex_->keys_out : kex_->keys_in;
    auto protection = makeProtection(cipher, mac, outbound, keys);
    keys = DirectionKeys{};
    if (!protection)
        return Error::Crypto;
    const std::string dir = outbound ? "outbound" : "inbound";
    bool compress = compressionActive(outbound ? n.compression_out : n.compression_in);
    bool ok;
    if (outbound) {
        codec_.setOutbound(std::move(protection), strict_);
        ok = codec_.setOutboundCompression(compress);
    } else {
        codec_.setInbound(std::move(protection), strict_);
        ok = codec_.setInboundCompression(compress);
    }
    if (!ok)
        return Error::Crypto;
    log("Initialised " + std::string(cipher.label) + " " + dir + " encryption");
    if (mac)
        log("Initialised " + std::string(mac->label) + " " + dir + " MAC algorithm");
    if (compress)
        log(outbound ? "Initialised zlib (RFC1950) compression" : "Initialised zlib (RFC1950) decompression");
    return Error::None;
}

void Transport::finishKex()
{
    bool first = kex_->first;
    kex_.reset();
    last_kex_ = now();
    if (first) {
        phase_ = Phase::Open;
        emit(event::Ready{});
    } else {
        log("Key re-exchange complete");
        emit(event::RekeyDone{});
    }
    flushHeld();
}

void Transport::flushHeld()
{
    while (!held_.empty() && !(kex_ && !kex_->sent_newkeys) && phase_ != Phase::Closed) {
        SecretBytes p = std::move(held_.front());
        held_.pop_front();
        held_bytes_ -= p.size() + kHeldPacketOverhead;
        if (Error e = sendNow(p.view()); e != Error::None)
            return fail(e);
    }
}

Error Transport::send(SecretBytes payload)
{
    if (phase_ == Phase::Closed)
        return Error::ConnectionLost;
    if (payload.empty() || (payload[0] != msg::kServiceRequest && payload[0] < msg::kUserauthRequest))
        return Error::Protocol;
    if (phase_ != Phase::Open || (kex_ && !kex_->sent_newkeys) || !held_.empty()) {
        const size_t cost = payload.size() + kHeldPacketOverhead;
        if (held_bytes_ + cost > config_.max_held_bytes)
            return Error::Busy;
        held_bytes_ += cost;
        held_.push_back(std::move(payload));
        return Error::None;
    }
    Error e = sendNow(payload.view());
    if (e != Error::None)
        return e;
    checkRekeyTriggers();
    return Error::None;
}

Error Transport::sendIgnore(size_t n)
{
    if (phase_ != Phase::Open)
        return phase_ == Phase::Closed ? Error::ConnectionLost : Error::Busy;
    if (n > kMaxPacket - 1024)
        return Error::PacketTooLarge;
    SecretBytes filler(n);
    randomBytes(filler.span());
    SecretBytes m;
    SecretWriter w(m);
    w.u8(msg::kIgnore);
    w.string(filler.view());
    Error e = sendNow(m.view());
    checkRekeyTriggers();
    return e;
}

bool Transport::canSend() const { return phase_ != Phase::Closed && held_bytes_ < config_.max_held_bytes; }

void Transport::requestRekey()
{
    if (phase_ == Phase::Open && !kex_)
        beginRekey(RekeyReason::UserRequest);
}

void Transport::beginRekey(RekeyReason why)
{
    log(std::string(rekeyLine(why)));
    emit(event::RekeyStarted{why});
    kex_ = std::make_unique<KexState>();
    kex_->reason = why;
    kex_->started = now();
    if (Error e = sendKexinit(); e != Error::None)
        fail(e);
}

void Transport::checkRekeyTriggers()
{
    if (phase_ != Phase::Open || kex_)
        return;
    const uint64_t limit = config_.rekey_bytes;
    auto due = [&](uint64_t packets, uint64_t bytes, const CipherAlg *cipher) {
        return (limit != 0 && bytes >= limit) || rekeyForced(packets, bytes, *cipher);
    };
    if (due(codec_.packetsOut(), codec_.bytesOut(), negotiated_.cipher_out_alg))
        beginRekey(RekeyReason::DataSent);
    else if (due(codec_.packetsIn(), codec_.bytesIn(), negotiated_.cipher_in_alg))
        beginRekey(RekeyReason::DataReceived);
}

std::optional<Millis> Transport::nextDeadline() const
{
    if (phase_ != Phase::Open)
        return std::nullopt;
    if (kex_) {
        if (config_.rekey_timeout.count() <= 0)
            return std::nullopt;
        return kex_->started + config_.rekey_timeout;
    }
    if (config_.rekey_interval.count() <= 0)
        return std::nullopt;
    return last_kex_ + config_.rekey_interval;
}

void Transport::tick()
{
    auto deadline = nextDeadline();
    if (!deadline || now() < *deadline)
        return;
    if (kex_)
        return fail(Error::KexFailed, "The server did not complete the key re-exchange in time");
    beginRekey(RekeyReason::Timeout);
}

} // namespace ssh
