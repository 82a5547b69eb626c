/*
 * The OpenSSH private-key format ("openssh-key-v1"): its armour, the public key it shows in the
 * clear, and the private section, unencrypted or protected with bcrypt-pbkdf and AES in CTR or
 * CBC mode. Called by key_file.cpp; keys come out as PrivateKey.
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
  const Bytes &public_blob() const { return public_blob_; }
  KeyFileStatus decrypt(const SecretBytes *passphrase, std::optional<PrivateKey> &key) const;

 private:
  std::string cipher_, kdf_;
  Bytes salt_;
  uint32_t rounds_ = 0;
  Bytes public_blob_;
  Bytes sealed_;  // the private section as stored
};

}  // namespace ssh
