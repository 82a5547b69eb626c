/*
 * QKF private-key files in memory: every key type through both versions, plain and protected,
 * written and read back through the key-file front door (inspect, load, sign); a wrong or
 * missing passphrase, edits the MAC catches, truncation, Argon2 costs over the limits, and a
 * file built here by hand from the format note, which the reader must take as the writer's.
 */
#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <map>

#include "bytes/base64.h"
#include "ssh/base/bytes.h"
#include "ssh/crypto/openssl.h"
#include "ssh/hostkey/public_key.h"
#include "ssh/keys/key_file.h"
#include "ssh/keys/private_blob.h"
#include "ssh/keys/qkf_key_file.h"

namespace {

using namespace ssh;

SecretBytes secret(std::string_view s) { return SecretBytes(asBytes(s)); }

// A cost light enough for many round trips.
constexpr Argon2Cost kLight{256, 1, 1};

struct KeyKind {
    const char *name, *sig;
};

constexpr KeyKind kKinds[] = {
    {"ED25519", "ssh-ed25519"},       {"ED448", "ssh-ed448"},           {"P-256", "ecdsa-sha2-nistp256"},
    {"P-384", "ecdsa-sha2-nistp384"}, {"P-521", "ecdsa-sha2-nistp521"}, {"RSA", "rsa-sha2-512"},
};

const PrivateKey &keyOf(const std::string &kind)
{
    static std::map<std::string, PrivateKey> keys;
    auto it = keys.find(kind);
    if (it != keys.end())
        return it->second;
    EVP_PKEY *pkey = kind == "RSA"              ? EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", size_t{2048})
                     : kind.rfind("P-", 0) == 0 ? EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", kind.c_str())
                                                : EVP_PKEY_Q_keygen(nullptr, nullptr, kind.c_str());
    auto key = PrivateKey::fromPkey(PkeyPtr(pkey));
    EXPECT_TRUE(key) << kind;
    return keys.emplace(kind, std::move(*key)).first->second;
}

std::string write(const PrivateKey &key, QkfVersion version, const char *passphrase,
                  const std::string &comment, const Argon2Cost &cost = kLight)
{
    SecretBytes pass = secret(passphrase);
    auto text = writeQkfKeyFile(key, &pass, version, comment, cost);
    EXPECT_TRUE(text);
    return text ? std::string(asText(text->view())) : std::string();
}

KeyFileStatus load(const std::string &text, const char *passphrase, std::optional<PrivateKey> *out = nullptr)
{
    std::optional<PrivateKey> key;
    SecretBytes pass = secret(passphrase ? passphrase : "");
    KeyFileStatus s = loadKeyFile(asBytes(text), passphrase ? &pass : nullptr, key);
    if (out)
        *out = std::move(key);
    return s;
}

KeyFileStatus inspect(const std::string &text)
{
    KeyFileInfo info;
    return inspectKeyFile(asBytes(text), info);
}

std::string replaceLine(std::string text, const std::string &prefix, const std::string &line)
{
    size_t at = text.find("\n" + prefix) + 1;
    return text.replace(at, text.find('\n', at) - at, line);
}

TEST(QkfKeyFile, EveryTypeAndVersionRoundTripsPlainAndProtected)
{
    for (const auto &kind : kKinds) {
        const PrivateKey &original = keyOf(kind.name);
        for (QkfVersion version : {QkfVersion::current, QkfVersion::legacy}) {
            for (const char *passphrase : {"", "a long passphrase"}) {
                bool locked = *passphrase != 0;
                std::string what = std::string(kind.name) + " v" + std::to_string(static_cast<int>(version)) +
                                   (locked ? " protected" : " plain");
                std::string text = write(original, version, passphrase, "key for " + what);
                ASSERT_FALSE(text.empty()) << what;
                EXPECT_EQ(text.rfind("Morva-User-Key-File-" + std::to_string(static_cast<int>(version)) +
                                         ": " + original.type() +
                                         "\nEncryption: " + (locked ? "aes256-cbc" : "none") + "\n",
                                     0),
                          0u)
                    << text;
                // Only a protected version 3 file carries the Argon2 lines.
                EXPECT_EQ(text.find("Argon2-Salt: ") != std::string::npos,
                          locked && version == QkfVersion::current)
                    << text;

                QkfKeyFile file;
                ASSERT_EQ(QkfKeyFile::parse(asBytes(text), file), KeyFileStatus::ok) << what;
                EXPECT_EQ(file.version(), version);
                EXPECT_EQ(file.comment(), "key for " + what);
                KeyFileInfo info;
                ASSERT_EQ(inspectKeyFile(asBytes(text), info), KeyFileStatus::ok) << what;
                EXPECT_EQ(info.encrypted, locked) << what;
                EXPECT_EQ(info.publicBlob, original.publicBlob()) << what;

                if (locked) {
                    EXPECT_EQ(load(text, nullptr), KeyFileStatus::needPassphrase) << what;
                    EXPECT_EQ(load(text, "a long passphrasE"), KeyFileStatus::wrongPassphrase) << what;
                    EXPECT_EQ(load(text, ""), KeyFileStatus::wrongPassphrase) << what;
                }
                std::optional<PrivateKey> key;
                ASSERT_EQ(load(text, locked ? passphrase : nullptr, &key), KeyFileStatus::ok) << what;
                EXPECT_EQ(key->publicBlob(), original.publicBlob()) << what;
                auto signature = key->sign(kind.sig, asBytes("data to sign"));
                ASSERT_TRUE(signature) << what;
                auto pub = PublicKey::parse(original.publicBlob());
                EXPECT_TRUE(pub->verify(*findHostKeyAlg(kind.sig), *signature, asBytes("data to sign")))
                    << what;
            }
        }
    }
}

TEST(QkfKeyFile, TheStoredCostAndSaltAreThoseOfTheFile)
{
    const PrivateKey &key = keyOf("ED25519");
    std::string a = write(key, QkfVersion::current, "pw", "c", {2048, 2, 2});
    std::string b = write(key, QkfVersion::current, "pw", "c", {2048, 2, 2});
    QkfKeyFile file;
    ASSERT_EQ(QkfKeyFile::parse(asBytes(a), file), KeyFileStatus::ok);
    EXPECT_EQ(file.cost().memoryKib, 2048u);
    EXPECT_EQ(file.cost().passes, 2u);
    EXPECT_EQ(file.cost().parallelism, 2u);
    // A fresh salt each time, so the same key and passphrase never give the same file.
    EXPECT_NE(a, b);
    EXPECT_EQ(load(a, "pw"), KeyFileStatus::ok);
    EXPECT_EQ(load(b, "pw"), KeyFileStatus::ok);
}

TEST(QkfKeyFile, EditsAndDamageAreRefused)
{
    const PrivateKey &key = keyOf("P-256");
    std::string plain = write(key, QkfVersion::current, "", "original comment");
    std::string locked = write(key, QkfVersion::current, "pw", "original comment");
    std::string legacy = write(key, QkfVersion::legacy, "pw", "original comment");
    auto flip_in_private = [](std::string text) {
        size_t at = text.find("\n", text.find("Private-Lines: ")) + 5;
        text[at] = text[at] == 'A' ? 'B' : 'A';
        return text;
    };
    struct Case {
        const char *name;
        std::string text;
        const char *passphrase;
        KeyFileStatus inspected, loaded;
    } cases[] = {
        // The MAC covers the comment: unprotected, the file is damaged; protected, an edit looks
        // like a wrong passphrase.
        {"plain, comment changed", replaceLine(plain, "Comment: ", "Comment: edited"), nullptr,
         KeyFileStatus::ok, KeyFileStatus::malformed},
        {"protected, comment changed", replaceLine(locked, "Comment: ", "Comment: edited"), "pw",
         KeyFileStatus::ok, KeyFileStatus::wrongPassphrase},
        {"legacy, comment changed", replaceLine(legacy, "Comment: ", "Comment: edited"), "pw",
         KeyFileStatus::ok, KeyFileStatus::wrongPassphrase},
        {"protected, passes changed", replaceLine(locked, "Argon2-Passes: ", "Argon2-Passes: 2"), "pw",
         KeyFileStatus::ok, KeyFileStatus::wrongPassphrase},
        {"plain, private part changed", flip_in_private(plain), nullptr, KeyFileStatus::ok,
         KeyFileStatus::malformed},
        {"protected, private part changed", flip_in_private(locked), "pw", KeyFileStatus::ok,
         KeyFileStatus::wrongPassphrase},
        {"plain, MAC changed", replaceLine(plain, "Private-MAC: ", "Private-MAC: " + std::string(64, '0')),
         nullptr, KeyFileStatus::ok, KeyFileStatus::malformed},
        {"key type unlike the public key",
         "Morva-User-Key-File-3: ssh-ed25519" + plain.substr(plain.find('\n')), nullptr,
         KeyFileStatus::malformed, KeyFileStatus::malformed},
        {"a header without a key type", "Morva-User-Key-File-3" + plain.substr(plain.find('\n')), nullptr,
         KeyFileStatus::malformed, KeyFileStatus::malformed},
        {"truncated before the MAC", plain.substr(0, plain.find("Private-MAC: ")), nullptr,
         KeyFileStatus::malformed, KeyFileStatus::malformed},
        {"truncated in the public lines", plain.substr(0, plain.find("Public-Lines: ") + 20), nullptr,
         KeyFileStatus::malformed, KeyFileStatus::malformed},
        {"only the header", "Morva-User-Key-File-3: ecdsa-sha2-nistp256\n", nullptr, KeyFileStatus::malformed,
         KeyFileStatus::malformed},
        {"text after the MAC", plain + "more\n", nullptr, KeyFileStatus::malformed, KeyFileStatus::malformed},
        {"another version", "Morva-User-Key-File-4: ecdsa-sha2-nistp256" + plain.substr(plain.find('\n')),
         nullptr, KeyFileStatus::unsupported, KeyFileStatus::unsupported},
        // The MAC covers the first line: a file that claims the other version is refused.
        {"the version changed", "Morva-User-Key-File-2: ecdsa-sha2-nistp256" + plain.substr(plain.find('\n')),
         nullptr, KeyFileStatus::ok, KeyFileStatus::malformed},
        {"another cipher", replaceLine(locked, "Encryption: ", "Encryption: aes128-ctr"), "pw",
         KeyFileStatus::unsupported, KeyFileStatus::unsupported},
        {"another derivation", replaceLine(locked, "Key-Derivation: ", "Key-Derivation: argon2i"), "pw",
         KeyFileStatus::unsupported, KeyFileStatus::unsupported},
        {"a short salt", replaceLine(locked, "Argon2-Salt: ", "Argon2-Salt: 00112233"), "pw",
         KeyFileStatus::malformed, KeyFileStatus::malformed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(inspect(c.text), c.inspected);
        EXPECT_EQ(load(c.text, c.passphrase), c.loaded);
    }
    // Carriage returns before the line ends are allowed.
    std::string crlf;
    for (char ch : plain)
        crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    EXPECT_EQ(load(crlf, nullptr), KeyFileStatus::ok);
}

TEST(QkfKeyFile, Argon2CostsOverTheLimitsAreRefusedBeforeAnyWork)
{
    const PrivateKey &key = keyOf("ED25519");
    std::string locked = write(key, QkfVersion::current, "pw", "c");
    struct Case {
        const char *field;
        uint32_t value;
        KeyFileStatus status;
    } cases[] = {
        {"Argon2-Memory-KiB", maxArgon2MemoryKib + 1, KeyFileStatus::overLimits},
        {"Argon2-Memory-KiB", 4000000000u, KeyFileStatus::overLimits},
        {"Argon2-Passes", maxArgon2Passes + 1, KeyFileStatus::overLimits},
        {"Argon2-Passes", 0, KeyFileStatus::overLimits},
        {"Argon2-Parallelism", maxArgon2Parallelism + 1, KeyFileStatus::overLimits},
        {"Argon2-Parallelism", 0, KeyFileStatus::overLimits},
        // Memory below eight blocks a lane cannot be run at all.
        {"Argon2-Memory-KiB", 7, KeyFileStatus::overLimits},
        // At the limits the file is taken (inspecting runs no derivation).
        {"Argon2-Memory-KiB", maxArgon2MemoryKib, KeyFileStatus::ok},
        {"Argon2-Passes", maxArgon2Passes, KeyFileStatus::ok},
        {"Argon2-Parallelism", maxArgon2Parallelism, KeyFileStatus::ok},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + std::to_string(c.value));
        std::string text =
            replaceLine(locked, c.field, std::string(c.field) + ": " + std::to_string(c.value));
        EXPECT_EQ(inspect(text), c.status);
        if (c.status != KeyFileStatus::ok) {
            EXPECT_EQ(load(text, "pw"), c.status);
        }
    }
    EXPECT_EQ(inspect(replaceLine(locked, "Argon2-Passes", "Argon2-Passes: 99999999999")),
              KeyFileStatus::malformed);
    EXPECT_EQ(inspect(replaceLine(locked, "Argon2-Passes", "Argon2-Passes: +3")), KeyFileStatus::malformed);

    // The writer keeps to the same limits.
    SecretBytes pw = secret("pw");
    for (Argon2Cost over :
         {Argon2Cost{maxArgon2MemoryKib + 1, 1, 1}, Argon2Cost{1024, maxArgon2Passes + 1, 1},
          Argon2Cost{1024, 1, maxArgon2Parallelism + 1}, Argon2Cost{8, 1, 2}})
        EXPECT_FALSE(writeQkfKeyFile(key, &pw, QkfVersion::current, "c", over));
    EXPECT_FALSE(writeQkfKeyFile(key, &pw, QkfVersion::current, "two\nlines", kLight));
}

// An unprotected version 3 file put together from the format note alone.
std::string handBuilt(const std::string &algorithm, ByteView public_blob, ByteView private_blob)
{
    Bytes input;
    Writer w(input);
    w.string("Morva-User-Key-File-3: " + algorithm);
    w.string("none");
    w.string("by hand");
    w.string(public_blob);
    w.string(private_blob);
    uint8_t zeros[32] = {}, mac[32];
    size_t len = 0;
    EXPECT_TRUE(EVP_Q_mac(nullptr, "HMAC", nullptr, "SHA256", nullptr, zeros, sizeof zeros, input.data(),
                          input.size(), mac, sizeof mac, &len));
    std::string hex;
    for (uint8_t b : mac) {
        static const char kDigits[] = "0123456789ABCDEF";
        hex += kDigits[b >> 4];
        hex += kDigits[b & 15];
    }
    return "Morva-User-Key-File-3: " + algorithm + "\nEncryption: none\nComment: by hand\n" +
           "Public-Lines: 1\n" + common::base64Encode(public_blob) + "\nPrivate-Lines: 1\n" +
           common::base64Encode(private_blob) + "\nPrivate-MAC: " + hex + "\n\n";
}

TEST(QkfKeyFile, AFileBuiltFromTheFormatNoteLoadsAndAMismatchedPrivateHalfDoesNot)
{
    uint8_t seed[32];
    for (size_t i = 0; i < sizeof seed; i++)
        seed[i] = static_cast<uint8_t>(i * 7 + 1);
    auto ed =
        PrivateKey::fromPkey(PkeyPtr(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, seed, 32)));
    ASSERT_TRUE(ed);
    Bytes raw;
    Writer(raw).string(ByteView(seed, sizeof seed));
    std::optional<PrivateKey> loaded;
    ASSERT_EQ(load(handBuilt("ssh-ed25519", ed->publicBlob(), raw), nullptr, &loaded), KeyFileStatus::ok);
    EXPECT_EQ(loaded->publicBlob(), ed->publicBlob());

    // Another RSA key's private numbers under this one's public key, with a MAC that matches.
    const PrivateKey &rsa = keyOf("RSA");
    auto other = PrivateKey::fromPkey(PkeyPtr(EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", size_t{2048})));
    auto foreign = privateBlobOf(*other), own = privateBlobOf(rsa);
    ASSERT_TRUE(foreign && own);
    EXPECT_EQ(load(handBuilt("ssh-rsa", rsa.publicBlob(), own->view()), nullptr), KeyFileStatus::ok);
    EXPECT_EQ(load(handBuilt("ssh-rsa", rsa.publicBlob(), foreign->view()), nullptr),
              KeyFileStatus::malformed);
    // The Ed25519 seed cut short, and trailing bytes after the private fields.
    EXPECT_EQ(load(handBuilt("ssh-ed25519", ed->publicBlob(), Bytes(raw.begin(), raw.end() - 1)), nullptr),
              KeyFileStatus::malformed);
    Bytes longer = raw;
    longer.push_back(0);
    EXPECT_EQ(load(handBuilt("ssh-ed25519", ed->publicBlob(), longer), nullptr), KeyFileStatus::malformed);
}

} // namespace
