/*
 * openssh-key-v1 files (see openssh_key_file.h): armour and base64, the clear header, bcrypt-pbkdf
 * keying of the cipher, the check integers that tell a wrong passphrase, the per-type private
 * fields rebuilt into libcrypto keys whose public half must match the file's public key, and the
 * comment; the writer builds the same layout with the private section only in wiped memory.
 */
#include "ssh/keys/openssh_key_file.h"

#include <openssl/core_names.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "bytes/base64.h"
#include "ssh/base/bytes.h"
#include "ssh/keys/bcrypt_pbkdf.h"
#include "ssh/keys/key_comment.h"
#include "ssh/keys/key_pairs.h"
#include "ssh/keys/text_lines.h"

namespace ssh {
namespace {

constexpr std::string_view beginLine = "-----BEGIN OPENSSH PRIVATE KEY-----";
constexpr std::string_view endLine = "-----END OPENSSH PRIVATE KEY-----";
constexpr std::string_view authMagic{"openssh-key-v1\0", 15};
constexpr size_t checkBytes = 8;
constexpr size_t maxCommentBytes = 4096;
constexpr size_t lineWidth = 70;
// What the writer uses: a 16-byte salt and 16 bcrypt rounds, as the format's own tools do.
constexpr size_t saltBytes = 16;
constexpr uint32_t writeRounds = 16;
// bcrypt rounds a file may ask for before it is refused unread (OverLimits): key generators
// use 16 by default and users a few hundred at most; this is about a minute of derivation.
constexpr uint32_t maxBcryptRounds = 8192;

struct FileCipher {
    std::string_view name;
    const char *libcrypto;
    size_t keyLen, ivLen, block;
};

constexpr std::array<FileCipher, 7> ciphers{{
    {"none", nullptr, 0, 0, 8},
    {"aes128-ctr", "AES-128-CTR", 16, 16, 16},
    {"aes192-ctr", "AES-192-CTR", 24, 16, 16},
    {"aes256-ctr", "AES-256-CTR", 32, 16, 16},
    {"aes128-cbc", "AES-128-CBC", 16, 16, 16},
    {"aes192-cbc", "AES-192-CBC", 24, 16, 16},
    {"aes256-cbc", "AES-256-CBC", 32, 16, 16},
}};

const FileCipher *findFileCipher(std::string_view name)
{
    for (const auto &c : ciphers)
        if (c.name == name)
            return &c;
    return nullptr;
}

// Reads one key's private fields; the type has been read.
PkeyPtr readPrivateFields(std::string_view type, Reader &r)
{
    if (type == "ssh-ed25519") {
        ByteView pub, pair;
        // The pair is the seed followed by the public key, which must repeat the one before it.
        if (!r.string(pub) || !r.string(pair) || pub.size() != 32 || pair.size() != 64 ||
            !std::equal(pub.begin(), pub.end(), pair.begin() + 32))
            return nullptr;
        return eddsaKeyPair(type, pair.first(32));
    }
    if (type == "ssh-rsa") {
        RsaNumbers v;
        if (!r.mpint(v.n) || !r.mpint(v.e) || !r.mpint(v.d) || !r.mpint(v.iqmp) || !r.mpint(v.p) ||
            !r.mpint(v.q))
            return nullptr;
        return rsaKeyPair(v);
    }
    if (type == "ssh-dss") {
        DsaNumbers v;
        if (!r.mpint(v.p) || !r.mpint(v.q) || !r.mpint(v.g) || !r.mpint(v.y) || !r.mpint(v.x))
            return nullptr;
        return dsaKeyPair(v);
    }
    std::string_view curve;
    ByteView point, scalar;
    if (!r.text(curve, kMaxNameLength) || !r.string(point) || !r.mpint(scalar))
        return nullptr;
    return ecdsaKeyPair(type, point, scalar);
}

// One pass of the file cipher over a whole section (no padding: sections are whole blocks).
bool runCipher(bool encrypt, const FileCipher &cipher, const SecretBytes &keyiv, ByteView in,
               SecretBytes &out)
{
    const EVP_CIPHER *evp = fetchCipher(cipher.libcrypto);
    CipherCtxPtr ctx(EVP_CIPHER_CTX_new());
    out = SecretBytes(in.size());
    int len = 0;
    return evp && ctx &&
           EVP_CipherInit_ex2(ctx.get(), evp, keyiv.data(), keyiv.data() + cipher.keyLen, encrypt ? 1 : 0,
                              nullptr) == 1 &&
           EVP_CIPHER_CTX_set_padding(ctx.get(), 0) == 1 &&
           EVP_CipherUpdate(ctx.get(), out.data(), &len, in.data(), static_cast<int>(in.size())) == 1 &&
           static_cast<size_t>(len) == in.size();
}

// The private fields of one key, after its type; the public values come from the public blob.
bool writePrivateFields(const PrivateKey &key, SecretWriter &w)
{
    Reader pub(key.publicBlob());
    std::string type;
    if (!pub.name(type))
        return false;
    const EVP_PKEY *pkey = key.pkey();
    if (type == "ssh-ed25519") {
        ByteView point;
        SecretBytes pair(64);
        size_t len = 32;
        if (!pub.string(point) || point.size() != 32 ||
            EVP_PKEY_get_raw_private_key(pkey, pair.data(), &len) != 1 || len != 32)
            return false;
        std::copy(point.begin(), point.end(), pair.data() + 32);
        w.string(point);
        w.string(pair.view());
        return true;
    }
    if (type == "ssh-rsa") {
        for (const char *param :
             {OSSL_PKEY_PARAM_RSA_N, OSSL_PKEY_PARAM_RSA_E, OSSL_PKEY_PARAM_RSA_D,
              OSSL_PKEY_PARAM_RSA_COEFFICIENT1, OSSL_PKEY_PARAM_RSA_FACTOR1, OSSL_PKEY_PARAM_RSA_FACTOR2})
            if (!writeKeyNumber(w, pkey, param))
                return false;
        return true;
    }
    if (type == "ssh-dss") {
        for (const char *param : {OSSL_PKEY_PARAM_FFC_P, OSSL_PKEY_PARAM_FFC_Q, OSSL_PKEY_PARAM_FFC_G,
                                  OSSL_PKEY_PARAM_PUB_KEY, OSSL_PKEY_PARAM_PRIV_KEY})
            if (!writeKeyNumber(w, pkey, param))
                return false;
        return true;
    }
    if (type.starts_with("ecdsa-sha2-")) {
        ByteView curve, point;
        if (!pub.string(curve) || !pub.string(point))
            return false;
        w.string(curve);
        w.string(point);
        return writeKeyNumber(w, pkey, OSSL_PKEY_PARAM_PRIV_KEY);
    }
    return false;
}

bool isKnownType(std::string_view type)
{
    for (std::string_view t : {"ssh-ed25519", "ssh-rsa", "ssh-dss", "ecdsa-sha2-nistp256",
                               "ecdsa-sha2-nistp384", "ecdsa-sha2-nistp521"})
        if (t == type)
            return true;
    return false;
}

} // namespace

bool OpenSshKeyFile::recognises(ByteView text)
{
    return asText(text).find(beginLine) != std::string_view::npos;
}

KeyFileStatus OpenSshKeyFile::parse(ByteView text, OpenSshKeyFile &out)
{
    std::string_view all = asText(text);
    size_t begin = all.find(beginLine);
    size_t end = begin == std::string_view::npos ? begin : all.find(endLine, begin);
    if (end == std::string_view::npos)
        return KeyFileStatus::malformed;
    SecretBytes b64;
    for (char c : all.substr(begin + beginLine.size(), end - begin - beginLine.size()))
        if (c != '\n' && c != '\r' && c != ' ' && c != '\t')
            b64.push_back(static_cast<uint8_t>(c));
    auto binary = common::base64DecodeSecret(asText(b64.view()));
    if (!binary)
        return KeyFileStatus::malformed;

    Reader r(binary->view());
    ByteView magic, kdf_options, pub, sealed;
    uint32_t count = 0;
    if (!r.raw(authMagic.size(), magic) || asText(magic) != authMagic || !r.name(out.cipher_) ||
        !r.name(out.kdf_))
        return KeyFileStatus::malformed;
    const FileCipher *cipher = findFileCipher(out.cipher_);
    if (!cipher)
        return KeyFileStatus::unsupported;
    if (!r.string(kdf_options) || !r.u32(count) || count != 1 || !r.string(pub) || !r.string(sealed) ||
        !r.done())
        return KeyFileStatus::malformed;
    out.publicBlob_.assign(pub.begin(), pub.end());
    out.sealed_.assign(sealed.begin(), sealed.end());
    if (sealed.size() % cipher->block != 0)
        return KeyFileStatus::malformed;
    if (out.kdf_ == "bcrypt") {
        Reader k(kdf_options);
        ByteView salt;
        if (!k.string(salt) || !k.u32(out.rounds_) || !k.done() || salt.empty())
            return KeyFileStatus::malformed;
        if (out.rounds_ > maxBcryptRounds)
            return KeyFileStatus::overLimits;
        out.salt_.assign(salt.begin(), salt.end());
    } else if (out.kdf_ != "none" || !kdf_options.empty()) {
        return KeyFileStatus::unsupported;
    }
    // An encrypted file needs a KDF, an unencrypted one must not name one.
    if ((out.kdf_ == "none") != (out.cipher_ == "none"))
        return KeyFileStatus::malformed;
    return KeyFileStatus::ok;
}

// Decrypts the private section and checks its check integers (which tell a wrong passphrase).
KeyFileStatus OpenSshKeyFile::openSection(const SecretBytes *passphrase, SecretBytes &plain) const
{
    const FileCipher *cipher = findFileCipher(cipher_);
    if (!encrypted()) {
        plain = SecretBytes(sealed_);
    } else {
        if (!passphrase)
            return KeyFileStatus::needPassphrase;
        SecretBytes keyiv(cipher->keyLen + cipher->ivLen);
        if (!bcryptPbkdf(passphrase->view(), salt_, rounds_, keyiv.span()))
            return KeyFileStatus::malformed;
        if (!runCipher(false, *cipher, keyiv, sealed_, plain))
            return KeyFileStatus::malformed;
    }
    Reader r(plain.view());
    uint32_t check1 = 0, check2 = 0;
    if (!r.u32(check1) || !r.u32(check2))
        return KeyFileStatus::malformed;
    if (check1 != check2)
        return encrypted() ? KeyFileStatus::wrongPassphrase : KeyFileStatus::malformed;
    return KeyFileStatus::ok;
}

KeyFileStatus OpenSshKeyFile::decrypt(const SecretBytes *passphrase, std::optional<PrivateKey> &key,
                                      std::string *comment) const
{
    SecretBytes plain;
    KeyFileStatus s = openSection(passphrase, plain);
    if (s != KeyFileStatus::ok)
        return s;
    Reader r(plain.view().subspan(checkBytes));
    std::string type;
    if (!r.name(type))
        return KeyFileStatus::malformed;
    if (!isKnownType(type))
        return KeyFileStatus::unsupported;
    PkeyPtr pkey = readPrivateFields(type, r);
    std::string_view note;
    if (!pkey || !r.text(note, maxCommentBytes))
        return KeyFileStatus::malformed;
    // Padding is 1, 2, 3, ... up to the cipher's block.
    for (uint8_t expect = 1; r.remaining() > 0; expect++) {
        uint8_t b = 0;
        if (!r.u8(b) || b != expect)
            return KeyFileStatus::malformed;
    }
    auto made = PrivateKey::fromPkey(std::move(pkey));
    if (!made || made->publicBlob() != publicBlob_)
        return KeyFileStatus::malformed;
    key = std::move(made);
    if (comment)
        *comment = note;
    return KeyFileStatus::ok;
}

std::optional<std::string> OpenSshKeyFile::clearComment() const
{
    std::optional<PrivateKey> key;
    std::string comment;
    if (encrypted() || decrypt(nullptr, key, &comment) != KeyFileStatus::ok)
        return std::nullopt;
    return comment;
}

std::optional<SecretBytes> sealOpensshKeyFile(ByteView publicBlob, const SecretBytes &section,
                                              const SecretBytes *passphrase, uint32_t rounds)
{
    bool protect = passphrase && !passphrase->empty();
    const FileCipher &cipher = *findFileCipher(protect ? "aes256-ctr" : "none");
    if (section.size() % cipher.block != 0 || (protect && (rounds == 0 || rounds > maxBcryptRounds)))
        return std::nullopt;

    Bytes kdf_options, sealed;
    if (protect) {
        Bytes salt(saltBytes);
        randomBytes(salt);
        Writer k(kdf_options);
        k.string(salt);
        k.u32(rounds);
        SecretBytes keyiv(cipher.keyLen + cipher.ivLen), encrypted;
        if (!bcryptPbkdf(passphrase->view(), salt, rounds, keyiv.span()) ||
            !runCipher(true, cipher, keyiv, section.view(), encrypted))
            return std::nullopt;
        sealed.assign(encrypted.view().begin(), encrypted.view().end());
    }

    SecretBytes binary;
    SecretWriter b(binary);
    b.raw(asBytes(authMagic));
    b.string(cipher.name);
    b.string(protect ? "bcrypt" : "none");
    b.string(kdf_options);
    b.u32(1);
    b.string(publicBlob);
    b.string(protect ? ByteView(sealed) : section.view());

    SecretBytes out;
    out.append(asBytes(beginLine));
    out.push_back('\n');
    out.append(base64Lines(binary.view(), lineWidth).view());
    out.append(asBytes(endLine));
    out.push_back('\n');
    return out;
}

std::optional<SecretBytes> writeOpensshKeyFile(const PrivateKey &key, const SecretBytes *passphrase,
                                               const std::string &comment)
{
    if (!isOneLineComment(comment) || comment.size() > maxCommentBytes)
        return std::nullopt;
    bool protect = passphrase && !passphrase->empty();
    const size_t block = findFileCipher(protect ? "aes256-ctr" : "none")->block;

    SecretBytes section;
    SecretWriter w(section);
    uint32_t check = 0;
    randomBytes({reinterpret_cast<uint8_t *>(&check), sizeof check});
    w.u32(check);
    w.u32(check);
    w.string(key.type());
    if (!writePrivateFields(key, w))
        return std::nullopt;
    w.string(comment);
    for (uint8_t pad = 1; section.size() % block != 0; pad++)
        w.u8(pad);
    return sealOpensshKeyFile(key.publicBlob(), section, passphrase, writeRounds);
}

} // namespace ssh
