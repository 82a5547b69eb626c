/*
 * QKF files (see qkf_key_file.h and helpers/ssh/QKF-FORMAT.md): the line-by-line reader with
 * its limits, the key derivation of each version, the MAC checked before anything is
 * decrypted, AES-256-CBC with PKCS#7 padding, and the writer that renders the same fields.
 */
#include "ssh/keys/qkf_key_file.h"

#include <argon2.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <charconv>

#include "bytes/base64.h"
#include "ssh/base/bytes.h"
#include "ssh/hostkey/public_key.h"
#include "ssh/keys/key_comment.h"
#include "ssh/keys/private_blob.h"
#include "ssh/keys/text_lines.h"

namespace ssh {
namespace {

// The first line: "Morva-User-Key-File-<version>: <key type>".
constexpr std::string_view header = "Morva-User-Key-File-";
constexpr std::string_view cipherName = "aes256-cbc";
constexpr std::string_view kdfName = "argon2id";
constexpr size_t keyLen = 32, ivLen = 16, macKeyLen = 32, macLen = 32;
constexpr size_t saltLen = 16, minSaltLen = 16, maxSaltLen = 64;
constexpr size_t lineWidth = 64;

// The cipher key, IV and MAC key, in that order.
constexpr size_t materialLen = keyLen + ivLen + macKeyLen;

std::string headerLine(QkfVersion v, std::string_view algorithm)
{
    return std::string(header) + std::to_string(static_cast<int>(v)) + ": " + std::string(algorithm);
}

bool usesArgon2(QkfVersion v, bool encrypted) { return encrypted && v == QkfVersion::current; }

bool withinLimits(const Argon2Cost &c)
{
    return c.parallelism >= 1 && c.parallelism <= maxArgon2Parallelism && c.passes >= 1 &&
           c.passes <= maxArgon2Passes && c.memoryKib >= 8 * c.parallelism &&
           c.memoryKib <= maxArgon2MemoryKib;
}

// Unprotected files are keyed with zeros: their MAC only shows damage and edits.
bool derive(QkfVersion version, const SecretBytes *passphrase, ByteView salt, const Argon2Cost &cost,
            SecretBytes &material)
{
    material = SecretBytes(materialLen);
    if (!passphrase)
        return true;
    if (version == QkfVersion::current)
        return argon2id_hash_raw(cost.passes, cost.memoryKib, cost.parallelism, passphrase->data(),
                                 passphrase->size(), salt.data(), salt.size(), material.data(),
                                 material.size()) == ARGON2_OK;
    SecretBytes blocks;
    for (uint32_t counter = 0; blocks.size() < materialLen; counter++) {
        SecretBytes input;
        SecretWriter w(input);
        w.u32(counter);
        w.raw(passphrase->view());
        unsigned char out[EVP_MAX_MD_SIZE];
        unsigned int len = 0;
        bool ok = EVP_Digest(input.data(), input.size(), out, &len, EVP_sha256(), nullptr) == 1;
        blocks.append(ByteView(out, len));
        OPENSSL_cleanse(out, sizeof out);
        if (!ok)
            return false;
    }
    blocks.resize(materialLen);
    material = std::move(blocks);
    return true;
}

Bytes hmacSha256(ByteView key, ByteView data)
{
    Bytes out(macLen);
    size_t len = 0;
    if (!EVP_Q_mac(nullptr, "HMAC", nullptr, "SHA256", nullptr, key.data(), key.size(), data.data(),
                   data.size(), out.data(), out.size(), &len) ||
        len != macLen)
        return {};
    return out;
}

// AES-256-CBC in either direction, with PKCS#7 padding; false when libcrypto refuses (on
// decryption: a length or padding that is wrong).
bool aesCbc(bool encrypt, const SecretBytes &material, ByteView in, SecretBytes &out)
{
    CipherCtxPtr ctx(EVP_CIPHER_CTX_new());
    const EVP_CIPHER *cipher = fetchCipher("AES-256-CBC");
    out = SecretBytes(in.size() + ivLen);
    int len = 0, tail = 0;
    if (!ctx || !cipher ||
        EVP_CipherInit_ex2(ctx.get(), cipher, material.data(), material.data() + keyLen, encrypt ? 1 : 0,
                           nullptr) != 1 ||
        EVP_CipherUpdate(ctx.get(), out.data(), &len, in.data(), static_cast<int>(in.size())) != 1 ||
        EVP_CipherFinal_ex(ctx.get(), out.data() + len, &tail) != 1)
        return false;
    out.resize(static_cast<size_t>(len + tail));
    return true;
}

std::string hex(ByteView bytes)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

bool fromHex(std::string_view text, Bytes &out)
{
    if (text.size() % 2 != 0)
        return false;
    out.clear();
    for (size_t i = 0; i < text.size(); i += 2) {
        uint8_t b = 0;
        auto [end, err] = std::from_chars(text.data() + i, text.data() + i + 2, b, 16);
        if (err != std::errc() || end != text.data() + i + 2)
            return false;
        out.push_back(b);
    }
    return true;
}

// The QKF fields over the shared line reader.
class Lines : public TextLines {
public:
    using TextLines::TextLines;

    // "Name: value"
    bool field(std::string_view name, std::string_view &value)
    {
        std::string_view line;
        if (!next(line) || line.size() < name.size() + 2 || line.substr(0, name.size()) != name ||
            line.substr(name.size(), 2) != ": ")
            return false;
        value = line.substr(name.size() + 2);
        return true;
    }
    bool number(std::string_view name, uint32_t &out)
    {
        std::string_view v;
        if (!field(name, v) || v.empty() || v.size() > 10)
            return false;
        auto [end, err] = std::from_chars(v.data(), v.data() + v.size(), out);
        return err == std::errc() && end == v.data() + v.size();
    }
    bool hexField(std::string_view name, Bytes &out)
    {
        std::string_view v;
        return field(name, v) && fromHex(v, out);
    }
    // "Name-Lines: N" and N lines of base64.
    bool block(std::string_view name, SecretBytes &out)
    {
        uint32_t count = 0;
        if (!number(std::string(name) + "-Lines", count) || count == 0)
            return false;
        SecretBytes joined;
        for (uint32_t i = 0; i < count; i++) {
            std::string_view line;
            if (!next(line) || line.empty())
                return false;
            joined.append(asBytes(line));
        }
        auto decoded = common::base64DecodeSecret(asText(joined.view()));
        if (!decoded)
            return false;
        out = std::move(*decoded);
        return true;
    }
    bool onlyBlankLeft()
    {
        std::string_view line;
        return !nextFilled(line);
    }
};

} // namespace

bool QkfKeyFile::recognises(ByteView text) { return asText(text).starts_with(header); }

KeyFileStatus QkfKeyFile::parse(ByteView text, QkfKeyFile &out)
{
    Lines lines(asText(text));
    std::string_view line, algorithm, encryption, comment, kdf;
    if (!lines.next(line) || !line.starts_with(header))
        return KeyFileStatus::malformed;
    std::string_view rest = line.substr(header.size());
    size_t colon = rest.find(": ");
    if (colon == std::string_view::npos)
        return KeyFileStatus::malformed;
    std::string_view number = rest.substr(0, colon);
    algorithm = rest.substr(colon + 2);
    if (number == "3")
        out.version_ = QkfVersion::current;
    else if (number == "2")
        out.version_ = QkfVersion::legacy;
    else
        return KeyFileStatus::unsupported;

    if (!lines.field("Encryption", encryption) || !lines.field("Comment", comment) ||
        !isOneLineComment(comment))
        return KeyFileStatus::malformed;
    if (!hasPrivateBlobForm(algorithm) || (encryption != "none" && encryption != cipherName))
        return KeyFileStatus::unsupported;
    out.algorithm_ = algorithm;
    out.encrypted_ = encryption == cipherName;
    out.comment_ = comment;

    SecretBytes pub;
    if (!lines.block("Public", pub))
        return KeyFileStatus::malformed;
    out.publicBlob_.assign(pub.view().begin(), pub.view().end());
    auto key = PublicKey::parse(out.publicBlob_);
    if (!key || key->type() != algorithm)
        return KeyFileStatus::malformed;

    if (usesArgon2(out.version_, out.encrypted_)) {
        if (!lines.field("Key-Derivation", kdf))
            return KeyFileStatus::malformed;
        if (kdf != kdfName)
            return KeyFileStatus::unsupported;
        if (!lines.number("Argon2-Memory-KiB", out.cost_.memoryKib) ||
            !lines.number("Argon2-Passes", out.cost_.passes) ||
            !lines.number("Argon2-Parallelism", out.cost_.parallelism) ||
            !lines.hexField("Argon2-Salt", out.salt_) || out.salt_.size() < minSaltLen ||
            out.salt_.size() > maxSaltLen)
            return KeyFileStatus::malformed;
        if (!withinLimits(out.cost_))
            return KeyFileStatus::overLimits;
    }
    if (!lines.block("Private", out.sealed_) || !lines.hexField("Private-MAC", out.mac_) ||
        out.mac_.size() != macLen || !lines.onlyBlankLeft())
        return KeyFileStatus::malformed;
    return KeyFileStatus::ok;
}

SecretBytes QkfKeyFile::macInput() const
{
    SecretBytes input;
    SecretWriter w(input);
    w.string(headerLine(version_, algorithm_));
    w.string(encrypted_ ? cipherName : "none");
    w.string(comment_);
    w.string(publicBlob_);
    if (usesArgon2(version_, encrypted_)) {
        w.string(kdfName);
        w.u32(cost_.memoryKib);
        w.u32(cost_.passes);
        w.u32(cost_.parallelism);
        w.string(salt_);
    }
    w.string(sealed_.view());
    return input;
}

KeyFileStatus QkfKeyFile::decrypt(const SecretBytes *passphrase, std::optional<PrivateKey> &key,
                                  std::string *comment) const
{
    if (encrypted_ && !passphrase)
        return KeyFileStatus::needPassphrase;
    SecretBytes material;
    if (!derive(version_, encrypted_ ? passphrase : nullptr, salt_, cost_, material))
        return KeyFileStatus::malformed;
    Bytes expected = hmacSha256(material.view().subspan(keyLen + ivLen), macInput().view());
    // With a passphrase, a wrong one and an edited file cannot be told apart.
    if (!equalConstantTime(expected, mac_))
        return encrypted_ ? KeyFileStatus::wrongPassphrase : KeyFileStatus::malformed;
    SecretBytes plain;
    if (!encrypted_)
        plain = sealed_;
    else if (!aesCbc(false, material, sealed_.view(), plain))
        return KeyFileStatus::malformed;
    auto made = keyFromBlobs(publicBlob_, plain.view());
    if (!made)
        return KeyFileStatus::malformed;
    key = std::move(made);
    if (comment)
        *comment = comment_;
    return KeyFileStatus::ok;
}

SecretBytes QkfKeyFile::render() const
{
    SecretBytes out;
    auto line = [&](std::string_view text) {
        out.append(asBytes(text));
        out.push_back('\n');
    };
    auto block = [&](std::string_view name, ByteView data) {
        SecretBytes lines = base64Lines(data, lineWidth);
        size_t count = static_cast<size_t>(std::count(lines.view().begin(), lines.view().end(), '\n'));
        line(std::string(name) + "-Lines: " + std::to_string(count));
        out.append(lines.view());
    };
    line(headerLine(version_, algorithm_));
    line("Encryption: " + std::string(encrypted_ ? cipherName : "none"));
    line("Comment: " + comment_);
    block("Public", publicBlob_);
    if (usesArgon2(version_, encrypted_)) {
        line("Key-Derivation: " + std::string(kdfName));
        line("Argon2-Memory-KiB: " + std::to_string(cost_.memoryKib));
        line("Argon2-Passes: " + std::to_string(cost_.passes));
        line("Argon2-Parallelism: " + std::to_string(cost_.parallelism));
        line("Argon2-Salt: " + hex(salt_));
    }
    block("Private", sealed_.view());
    line("Private-MAC: " + hex(mac_));
    return out;
}

std::optional<SecretBytes> sealQkfKeyFile(const std::string &algorithm, ByteView publicBlob,
                                          const SecretBytes &privateBlob, const SecretBytes *passphrase,
                                          QkfVersion version, const std::string &comment,
                                          const Argon2Cost &cost)
{
    if (!isOneLineComment(comment))
        return std::nullopt;
    QkfKeyFile file;
    file.version_ = version;
    file.encrypted_ = passphrase && !passphrase->empty();
    file.algorithm_ = algorithm;
    file.comment_ = comment;
    file.publicBlob_.assign(publicBlob.begin(), publicBlob.end());
    if (usesArgon2(version, file.encrypted_)) {
        if (!withinLimits(cost))
            return std::nullopt;
        file.cost_ = cost;
        file.salt_.resize(saltLen);
        randomBytes(file.salt_);
    }
    SecretBytes material;
    if (!derive(version, file.encrypted_ ? passphrase : nullptr, file.salt_, file.cost_, material))
        return std::nullopt;
    if (!file.encrypted_)
        file.sealed_ = privateBlob;
    else if (!aesCbc(true, material, privateBlob.view(), file.sealed_))
        return std::nullopt;
    file.mac_ = hmacSha256(material.view().subspan(keyLen + ivLen), file.macInput().view());
    if (file.mac_.empty())
        return std::nullopt;
    return file.render();
}

std::optional<SecretBytes> writeQkfKeyFile(const PrivateKey &key, const SecretBytes *passphrase,
                                           QkfVersion version, const std::string &comment,
                                           const Argon2Cost &cost)
{
    auto blob = privateBlobOf(key);
    if (!blob)
        return std::nullopt;
    return sealQkfKeyFile(key.type(), key.publicBlob(), *blob, passphrase, version, comment, cost);
}

} // namespace ssh
