/*
 * Key-exchange flows over the method table: fixed-group DH and the curves (30/31), group exchange
 * (34, 31, 32, 33) with the server's group checked, and RSA key exchange (30, 31, 32). Each
 * builds H from the same prefix and verifies the host's signature with the negotiated algorithm.
 */
#include "ssh/kex/kex_driver.h"

#include <openssl/crypto.h>
#include <openssl/rsa.h>

#include "ssh/base/bytes.h"
#include "ssh/wire/messages.h"

namespace ssh {
namespace {

BignumPtr standardPrime(KexGroup g)
{
    switch (g) {
    case KexGroup::modp1: return BignumPtr(BN_get_rfc2409_prime_1024(nullptr));
    case KexGroup::modp14: return BignumPtr(BN_get_rfc3526_prime_2048(nullptr));
    case KexGroup::modp15: return BignumPtr(BN_get_rfc3526_prime_3072(nullptr));
    case KexGroup::modp16: return BignumPtr(BN_get_rfc3526_prime_4096(nullptr));
    case KexGroup::modp17: return BignumPtr(BN_get_rfc3526_prime_6144(nullptr));
    case KexGroup::modp18: return BignumPtr(BN_get_rfc3526_prime_8192(nullptr));
    default: return nullptr;
    }
}

const char *curveName(KexGroup g)
{
    switch (g) {
    case KexGroup::p256: return "P-256";
    case KexGroup::p384: return "P-384";
    case KexGroup::p521: return "P-521";
    case KexGroup::x25519: return "X25519";
    default: return nullptr;
    }
}

void putMpint(SecretWriter &w, const BIGNUM *n) { w.mpint(bignumBytes(n).view()); }

} // namespace

KexDriver::KexDriver(const KexMethod &method, const HostKeyAlg &host_alg, KexInputs inputs, Send send,
                     Log log)
    : method_(method), hostAlg_(host_alg), in_(std::move(inputs)), send_(std::move(send)),
      log_(std::move(log))
{
    result_.md = fetchDigest(method.hash);
}

KexDriver::~KexDriver() = default;

int KexDriver::exponentBits(int group_bits) const
{
    // Twice the hash's strength, as the group-exchange guidance suggests, within the group.
    int want = std::max(256, 2 * 8 * EVP_MD_get_size(result_.md));
    return std::min(want, group_bits - 1);
}

Error KexDriver::start()
{
    if (!result_.md)
        return Error::crypto;
    std::string hash = " and hash " + std::string(method_.hashLabel);
    switch (method_.flow) {
    case KexFlow::agreement: {
        log_("Doing " + std::string(method_.description) + hash);
        if (const char *curve = curveName(method_.group)) {
            agreement_ = makeCurveAgreement(curve);
        } else {
            BignumPtr p = standardPrime(method_.group), g(BN_new());
            if (!p || !g || !BN_set_word(g.get(), 2))
                return Error::crypto;
            int bits = BN_num_bits(p.get());
            agreement_ = makeDhAgreement(std::move(p), std::move(g), exponentBits(bits));
        }
        if (!agreement_->generate())
            return Error::crypto;
        expect_ = msg::kexdhReply;
        return sendPublic(msg::kexdhInit);
    }
    case KexFlow::groupExchange: {
        SecretBytes m;
        SecretWriter w(m);
        w.u8(msg::kexGexRequest);
        w.u32(in_.gexMin);
        w.u32(in_.gexN);
        w.u32(in_.gexMax);
        expect_ = msg::kexGexGroup;
        return send_(m);
    }
    case KexFlow::rsa:
        log_("Doing " + std::string(method_.description) + hash);
        expect_ = msg::kexrsaPubkey;
        return Error::none;
    }
    return Error::crypto;
}

Error KexDriver::sendPublic(uint8_t type)
{
    Bytes body;
    Writer bw(body);
    agreement_->putPublic(bw);
    SecretBytes m;
    SecretWriter w(m);
    w.u8(type);
    w.raw(body);
    return send_(m);
}

Error KexDriver::handle(uint8_t type, Reader &r, bool &done)
{
    done = false;
    if (type != expect_)
        return Error::protocol;
    switch (method_.flow) {
    case KexFlow::agreement: return onAgreementReply(r, done);
    case KexFlow::groupExchange: return type == msg::kexGexGroup ? onGexGroup(r) : onAgreementReply(r, done);
    case KexFlow::rsa: return type == msg::kexrsaPubkey ? onRsaPubkey(r) : onRsaDone(r, done);
    }
    return Error::protocol;
}

Error KexDriver::onGexGroup(Reader &r)
{
    ByteView p, g;
    if (!r.mpint(p) || !r.mpint(g) || !r.done())
        return Error::protocol;
    gexPrime_ = bignumFrom(p);
    gexGenerator_ = bignumFrom(g);
    if (!gexPrime_ || !gexGenerator_)
        return Error::crypto;
    int bits = BN_num_bits(gexPrime_.get());
    // The group must be of the size asked for, odd, with 1 < g < p-1.
    BignumPtr limit(BN_dup(gexPrime_.get()));
    if (!limit || !BN_sub_word(limit.get(), 1))
        return Error::crypto;
    if (bits < static_cast<int>(in_.gexMin) || bits > static_cast<int>(in_.gexMax) ||
        !BN_is_odd(gexPrime_.get()) || BN_cmp(gexGenerator_.get(), BN_value_one()) <= 0 ||
        BN_cmp(gexGenerator_.get(), limit.get()) >= 0)
        return Error::kexFailed;
    log_("Doing " + std::string(method_.description) + " with a " + std::to_string(bits) +
         "-bit server-supplied group and hash " + std::string(method_.hashLabel));
    agreement_ = makeDhAgreement(BignumPtr(BN_dup(gexPrime_.get())), BignumPtr(BN_dup(gexGenerator_.get())),
                                 exponentBits(bits));
    if (!agreement_->generate())
        return Error::crypto;
    expect_ = msg::kexGexReply;
    return sendPublic(msg::kexGexInit);
}

Error KexDriver::onAgreementReply(Reader &r, bool &done)
{
    ByteView k_s, sig;
    Bytes peer;
    SecretBytes shared;
    if (!r.string(k_s))
        return Error::protocol;
    if (Error e = agreement_->finish(r, peer, shared); e != Error::none)
        return e;
    if (!r.string(sig) || !r.done())
        return Error::protocol;

    SecretBytes middle;
    SecretWriter w(middle);
    if (method_.flow == KexFlow::groupExchange) {
        w.u32(in_.gexMin);
        w.u32(in_.gexN);
        w.u32(in_.gexMax);
        putMpint(w, gexPrime_.get());
        putMpint(w, gexGenerator_.get());
    }
    Bytes mine;
    Writer mw(mine);
    agreement_->putPublic(mw);
    w.raw(mine);
    w.raw(peer);
    SecretWriter kw(result_.k);
    kw.mpint(shared.view());
    if (Error e = conclude(k_s, middle, sig); e != Error::none)
        return e;
    done = true;
    return Error::none;
}

Error KexDriver::onRsaPubkey(Reader &r)
{
    ByteView k_s, k_t;
    if (!r.string(k_s) || !r.string(k_t) || !r.done())
        return Error::protocol;
    rsaHostKey_.assign(k_s.begin(), k_s.end());
    rsaTransientKey_.assign(k_t.begin(), k_t.end());
    auto transient = PublicKey::parse(k_t);
    if (!transient || transient->family() != KeyFamily::rsa || transient->bits() < method_.rsaMinBits)
        return Error::kexFailed;
    // K is a random integer of KLEN - 2*HLEN - 49 bits (RFC 4432), sent OAEP-encrypted as an mpint.
    int hlen = 8 * EVP_MD_get_size(result_.md);
    BignumPtr k(BN_secure_new());
    if (!k ||
        BN_priv_rand(k.get(), transient->bits() - 2 * hlen - 49, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) != 1)
        return Error::crypto;
    SecretWriter kw(result_.k);
    kw.mpint(bignumBytes(k.get()).view());

    PkeyCtxPtr ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, transient->pkey(), nullptr));
    size_t len = 0;
    if (!ctx || EVP_PKEY_encrypt_init(ctx.get()) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_OAEP_PADDING) != 1 ||
        EVP_PKEY_CTX_set_rsa_oaep_md(ctx.get(), result_.md) != 1 ||
        EVP_PKEY_CTX_set_rsa_mgf1_md(ctx.get(), result_.md) != 1 ||
        EVP_PKEY_encrypt(ctx.get(), nullptr, &len, result_.k.data(), result_.k.size()) != 1)
        return Error::crypto;
    rsaEncrypted_.resize(len);
    if (EVP_PKEY_encrypt(ctx.get(), rsaEncrypted_.data(), &len, result_.k.data(), result_.k.size()) != 1)
        return Error::crypto;
    rsaEncrypted_.resize(len);
    SecretBytes m;
    SecretWriter w(m);
    w.u8(msg::kexrsaSecret);
    w.string(rsaEncrypted_);
    expect_ = msg::kexrsaDone;
    return send_(m);
}

Error KexDriver::onRsaDone(Reader &r, bool &done)
{
    ByteView sig;
    if (!r.string(sig) || !r.done())
        return Error::protocol;
    SecretBytes middle;
    SecretWriter w(middle);
    w.string(rsaTransientKey_);
    w.string(rsaEncrypted_);
    if (Error e = conclude(rsaHostKey_, middle, sig); e != Error::none)
        return e;
    done = true;
    return Error::none;
}

Error KexDriver::conclude(ByteView k_s, const SecretBytes &middle, ByteView signature)
{
    SecretBytes input;
    SecretWriter w(input);
    w.string(in_.clientVersion);
    w.string(in_.serverVersion);
    w.string(in_.clientKexinit);
    w.string(in_.serverKexinit);
    w.string(k_s);
    w.raw(middle.view());
    w.raw(result_.k.view());
    result_.h = digest(result_.md, input.view());
    if (result_.h.empty())
        return Error::crypto;
    result_.hostKeyBlob.assign(k_s.begin(), k_s.end());

    Reader r(k_s);
    std::string type;
    if (!r.name(type) || type != hostAlg_.keyType)
        return Error::hostKeyInvalid;
    if (hostAlg_.certificate) {
        result_.certificate = HostCertificate::parse(k_s);
        if (!result_.certificate)
            return Error::hostKeyInvalid;
        result_.key = PublicKey::parse(result_.certificate->keyBlob);
    } else {
        result_.key = PublicKey::parse(k_s);
    }
    if (!result_.key || !result_.key->verify(hostAlg_, signature, result_.h))
        return Error::hostKeyInvalid;
    return Error::none;
}

SecretBytes deriveKey(const EVP_MD *md, const SecretBytes &k, ByteView h, char letter, ByteView session_id,
                      size_t need)
{
    SecretBytes out;
    MdCtxPtr ctx(EVP_MD_CTX_new());
    uint8_t block[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    const uint8_t x = static_cast<uint8_t>(letter);
    bool first = true;
    while (out.size() < need && ctx) {
        bool ok = EVP_DigestInit_ex(ctx.get(), md, nullptr) == 1 &&
                  EVP_DigestUpdate(ctx.get(), k.data(), k.size()) == 1 &&
                  EVP_DigestUpdate(ctx.get(), h.data(), h.size()) == 1 &&
                  (first ? EVP_DigestUpdate(ctx.get(), &x, 1) == 1 &&
                               EVP_DigestUpdate(ctx.get(), session_id.data(), session_id.size()) == 1
                         : EVP_DigestUpdate(ctx.get(), out.data(), out.size()) == 1) &&
                  EVP_DigestFinal_ex(ctx.get(), block, &len) == 1;
        if (!ok)
            return {};
        out.append(ByteView(block, len));
        first = false;
    }
    OPENSSL_cleanse(block, sizeof block);
    out.resize(need);
    return out;
}

} // namespace ssh
