/*
 * QKF private-key files, the key tool's own format (helpers/ssh/QKF-FORMAT.md): versions 3
 * (Argon2id) and 2 (a SHA-256 derivation), unprotected or AES-256-CBC, a comment, the public
 * blob in the clear and a MAC over every field. Read through key_file.cpp; the writer serves
 * the tests and the key tool.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "ssh/keys/key_file.h"

namespace ssh {

enum class QkfVersion : uint8_t { legacy = 2, current = 3 };

struct Argon2Cost {
    uint32_t memoryKib = 65536;
    uint32_t passes = 3;
    uint32_t parallelism = 1;
};

// What a file may ask of Argon2 before it is refused unread (OverLimits).
inline constexpr uint32_t maxArgon2MemoryKib = 256u * 1024;
inline constexpr uint32_t maxArgon2Passes = 32;
inline constexpr uint32_t maxArgon2Parallelism = 16;

class QkfKeyFile {
public:
    // True when the text opens with the QKF header line (of any version).
    static bool recognises(ByteView text);
    static KeyFileStatus parse(ByteView text, QkfKeyFile &out);

    QkfVersion version() const { return version_; }
    bool encrypted() const { return encrypted_; }
    const std::string &comment() const { return comment_; }
    const Bytes &publicBlob() const { return publicBlob_; }
    const Argon2Cost &cost() const { return cost_; }
    // QKF shows its comment in the clear.
    std::optional<std::string> clearComment() const { return comment_; }
    KeyFileStatus decrypt(const SecretBytes *passphrase, std::optional<PrivateKey> &key,
                          std::string *comment = nullptr) const;

private:
    friend std::optional<SecretBytes> sealQkfKeyFile(const std::string &, ByteView, const SecretBytes &,
                                                     const SecretBytes *, QkfVersion, const std::string &,
                                                     const Argon2Cost &);
    SecretBytes macInput() const;
    SecretBytes render() const;

    QkfVersion version_ = QkfVersion::current;
    bool encrypted_ = false;
    std::string algorithm_, comment_;
    Bytes publicBlob_;
    Argon2Cost cost_;
    Bytes salt_;
    SecretBytes sealed_; // the private part as stored (ciphertext, or the plain blob)
    Bytes mac_;
};

// The key in QKF form, protected when passphrase is non-null and non-empty (cost applies to
// version 3 only). nullopt when the key type has no QKF form, the comment is not one line of
// printable text, or the cost is outside the reader's limits.
std::optional<SecretBytes> writeQkfKeyFile(const PrivateKey &key, const SecretBytes *passphrase,
                                           QkfVersion version, const std::string &comment,
                                           const Argon2Cost &cost = {});

// The file around a private blob already laid out for `algorithm`: the writer's last step, and
// how the fuzz target hands the reader blobs it could not otherwise decrypt. Nothing checks that
// the blob or the public blob make a key; the reader does that.
std::optional<SecretBytes> sealQkfKeyFile(const std::string &algorithm, ByteView publicBlob,
                                          const SecretBytes &privateBlob, const SecretBytes *passphrase,
                                          QkfVersion version, const std::string &comment,
                                          const Argon2Cost &cost = {});

} // namespace ssh
