/*
 * The OpenSSH private-key format ("openssh-key-v1"): its armour, the public key it shows in the
 * clear, and the private section, unencrypted or protected with bcrypt-pbkdf and AES in CTR or
 * CBC mode, and the comment stored beside the key. Called by key_file.cpp; keys come out as
 * PrivateKey. The writer makes unprotected files or aes256-ctr with bcrypt-pbkdf.
 */
#pragma once

#include <optional>
#include <string>

#include "ssh/keys/key_file.h"

namespace ssh {

class OpenSshKeyFile {
public:
    // True when the text carries the OpenSSH armour (the format is then this one or nothing).
    static bool recognises(ByteView text);
    static KeyFileStatus parse(ByteView text, OpenSshKeyFile &out);

    bool encrypted() const { return cipher_ != "none"; }
    const Bytes &publicBlob() const { return publicBlob_; }
    // The comment, when it is readable without a passphrase (an unprotected file).
    std::optional<std::string> clearComment() const;
    KeyFileStatus decrypt(const SecretBytes *passphrase, std::optional<PrivateKey> &key,
                          std::string *comment = nullptr) const;

private:
    KeyFileStatus openSection(const SecretBytes *passphrase, SecretBytes &plain) const;

    std::string cipher_, kdf_;
    Bytes salt_;
    uint32_t rounds_ = 0;
    Bytes publicBlob_;
    Bytes sealed_; // the private section as stored
};

// The key as an openssh-key-v1 file: unprotected when passphrase is null or empty, else
// aes256-ctr keyed by bcrypt-pbkdf (fresh salt). nullopt for a key type the format lacks here
// (Ed448) or a comment that is not one line.
std::optional<SecretBytes> writeOpensshKeyFile(const PrivateKey &key, const SecretBytes *passphrase,
                                               const std::string &comment);

// The file around a private section already laid out and padded to the cipher's block (8 bytes
// unprotected, 16 protected), keyed with `rounds` of bcrypt-pbkdf when protected: the writer's
// last step, and how the fuzz target hands the reader sections it could not otherwise decrypt.
// nullopt for a section off the block size or rounds outside 1 to the reader's limit.
std::optional<SecretBytes> sealOpensshKeyFile(ByteView publicBlob, const SecretBytes &section,
                                              const SecretBytes *passphrase, uint32_t rounds);

} // namespace ssh
