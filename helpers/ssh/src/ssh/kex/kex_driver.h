/*
 * The key-exchange driver: runs one method row (kex_methods.h) through its messages, builds the
 * exchange hash (RFC 4253 section 8 and its per-method variants) and verifies the server's
 * signature over it before anything the server sent is trusted. Also the key derivation of
 * section 7.2. Driven by the keying transport (transport/transport.cpp).
 */
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ssh/base/bytes.h"
#include "ssh/base/error.h"
#include "ssh/hostkey/host_certificate.h"
#include "ssh/hostkey/public_key.h"
#include "ssh/kex/kex_methods.h"
#include "ssh/kex/key_agreement.h"

namespace ssh {

struct KexInputs {
    std::string clientVersion, serverVersion; // identification strings without CR LF
    Bytes clientKexinit, serverKexinit; // the two KEXINIT payloads
    uint32_t gexMin = 2048, gexN = 3072, gexMax = 8192;
};

struct KexResult {
    SecretBytes k; // shared secret, wire mpint encoding
    Bytes h; // exchange hash
    Bytes hostKeyBlob; // host key or certificate blob as the server sent it
    std::optional<PublicKey> key; // the key that signed H
    std::optional<HostCertificate> certificate;
    const EVP_MD *md = nullptr;
};

class KexDriver {
public:
    using Send = std::function<Error(const SecretBytes &payload)>;
    using Log = std::function<void(std::string)>;
    KexDriver(const KexMethod &method, const HostKeyAlg &host_alg, KexInputs inputs, Send send, Log log);
    ~KexDriver();

    Error start();
    // Handles one method message (type 30-49, r positioned after the type); done turns true once
    // the exchange hash is signed correctly.
    Error handle(uint8_t type, Reader &r, bool &done);
    KexResult &result() { return result_; }

private:
    Error onAgreementReply(Reader &r, bool &done);
    Error onGexGroup(Reader &r);
    Error onRsaPubkey(Reader &r);
    Error onRsaDone(Reader &r, bool &done);
    Error sendPublic(uint8_t type);
    // Finishes H from the method-specific middle part and checks the signature.
    Error conclude(ByteView k_s, const SecretBytes &middle, ByteView signature);
    int exponentBits(int group_bits) const;

    const KexMethod &method_;
    const HostKeyAlg &hostAlg_;
    KexInputs in_;
    Send send_;
    Log log_;
    std::unique_ptr<KeyAgreement> agreement_;
    uint8_t expect_ = 0;
    BignumPtr gexPrime_, gexGenerator_;
    Bytes rsaHostKey_, rsaTransientKey_, rsaEncrypted_;
    KexResult result_;
};

// K_n from HASH(K || H || letter || session_id) extended by HASH(K || H || K_1 ... ) to need bytes.
SecretBytes deriveKey(const EVP_MD *md, const SecretBytes &k, ByteView h, char letter, ByteView session_id,
                      size_t need);

} // namespace ssh
