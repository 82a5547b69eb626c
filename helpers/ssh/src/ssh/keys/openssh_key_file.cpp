/*
 * openssh-key-v1 files (see openssh_key_file.h): armour and base64, the clear header, bcrypt-pbkdf
 * keying of the cipher, the check integers that tell a wrong passphrase, and the per-type private
 * fields rebuilt into libcrypto keys whose public half must match the file's public key.
 */
#include "ssh/keys/openssh_key_file.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "ssh/keys/bcrypt_pbkdf.h"
#include "ssh/keys/key_pairs.h"
#include "ssh/wire/reader.h"

namespace ssh {
namespace {

constexpr std::string_view kBegin = "-----BEGIN OPENSSH PRIVATE KEY-----";
constexpr std::string_view kEnd = "-----END OPENSSH PRIVATE KEY-----";
constexpr std::string_view kMagic{"openssh-key-v1\0", 15};

struct FileCipher {
  std::string_view name;
  const char *libcrypto;
  size_t key_len, iv_len, block;
};

constexpr std::array<FileCipher, 7> kCiphers{{
    {"none", nullptr, 0, 0, 8},
    {"aes128-ctr", "AES-128-CTR", 16, 16, 16},
    {"aes192-ctr", "AES-192-CTR", 24, 16, 16},
    {"aes256-ctr", "AES-256-CTR", 32, 16, 16},
    {"aes128-cbc", "AES-128-CBC", 16, 16, 16},
    {"aes192-cbc", "AES-192-CBC", 24, 16, 16},
    {"aes256-cbc", "AES-256-CBC", 32, 16, 16},
}};

const FileCipher *find_cipher(std::string_view name) {
  for (const auto &c : kCiphers)
    if (c.name == name) return &c;
  return nullptr;
}

// Reads one key's private fields; the type has been read.
PkeyPtr read_private_fields(std::string_view type, Reader &r) {
  if (type == "ssh-ed25519") {
    ByteView pub, pair;
    // The pair is the seed followed by the public key, which must repeat the one before it.
    if (!r.string(pub) || !r.string(pair) || pub.size() != 32 || pair.size() != 64 ||
        !std::equal(pub.begin(), pub.end(), pair.begin() + 32))
      return nullptr;
    return eddsa_key_pair(type, pair.first(32));
  }
  if (type == "ssh-rsa") {
    RsaNumbers v;
    if (!r.mpint(v.n) || !r.mpint(v.e) || !r.mpint(v.d) || !r.mpint(v.iqmp) || !r.mpint(v.p) || !r.mpint(v.q))
      return nullptr;
    return rsa_key_pair(v);
  }
  if (type == "ssh-dss") {
    DsaNumbers v;
    if (!r.mpint(v.p) || !r.mpint(v.q) || !r.mpint(v.g) || !r.mpint(v.y) || !r.mpint(v.x)) return nullptr;
    return dsa_key_pair(v);
  }
  std::string_view curve;
  ByteView point, scalar;
  if (!r.text(curve, kMaxNameLength) || !r.string(point) || !r.mpint(scalar)) return nullptr;
  return ecdsa_key_pair(type, point, scalar);
}

bool is_known_type(std::string_view type) {
  for (std::string_view t : {"ssh-ed25519", "ssh-rsa", "ssh-dss", "ecdsa-sha2-nistp256", "ecdsa-sha2-nistp384",
                             "ecdsa-sha2-nistp521"})
    if (t == type) return true;
  return false;
}

}  // namespace

bool OpenSshKeyFile::recognises(ByteView text) {
  return as_text(text).find(kBegin) != std::string_view::npos;
}

KeyFileStatus OpenSshKeyFile::parse(ByteView text, OpenSshKeyFile &out) {
  std::string_view all = as_text(text);
  size_t begin = all.find(kBegin);
  size_t end = begin == std::string_view::npos ? begin : all.find(kEnd, begin);
  if (end == std::string_view::npos) return KeyFileStatus::Malformed;
  SecretBytes b64;
  for (char c : all.substr(begin + kBegin.size(), end - begin - kBegin.size()))
    if (c != '\n' && c != '\r' && c != ' ' && c != '\t') b64.push_back(static_cast<uint8_t>(c));
  auto binary = base64_decode(as_text(b64.view()));
  if (!binary) return KeyFileStatus::Malformed;

  Reader r(binary->view());
  ByteView magic, kdf_options, pub, sealed;
  uint32_t count = 0;
  if (!r.raw(kMagic.size(), magic) || as_text(magic) != kMagic || !r.name(out.cipher_) || !r.name(out.kdf_))
    return KeyFileStatus::Malformed;
  const FileCipher *cipher = find_cipher(out.cipher_);
  if (!cipher) return KeyFileStatus::Unsupported;
  if (!r.string(kdf_options) || !r.u32(count) || count != 1 || !r.string(pub) || !r.string(sealed) || !r.done())
    return KeyFileStatus::Malformed;
  out.public_blob_.assign(pub.begin(), pub.end());
  out.sealed_.assign(sealed.begin(), sealed.end());
  if (sealed.size() % cipher->block != 0) return KeyFileStatus::Malformed;
  if (out.kdf_ == "bcrypt") {
    Reader k(kdf_options);
    ByteView salt;
    if (!k.string(salt) || !k.u32(out.rounds_) || !k.done() || salt.empty()) return KeyFileStatus::Malformed;
    out.salt_.assign(salt.begin(), salt.end());
  } else if (out.kdf_ != "none" || !kdf_options.empty()) {
    return KeyFileStatus::Unsupported;
  }
  // An encrypted file needs a KDF, an unencrypted one must not name one.
  if ((out.kdf_ == "none") != (out.cipher_ == "none")) return KeyFileStatus::Malformed;
  return KeyFileStatus::Ok;
}

KeyFileStatus OpenSshKeyFile::decrypt(const SecretBytes *passphrase, std::optional<PrivateKey> &key) const {
  const FileCipher *cipher = find_cipher(cipher_);
  SecretBytes plain;
  if (!encrypted()) {
    plain = SecretBytes(sealed_);
  } else {
    if (!passphrase) return KeyFileStatus::NeedPassphrase;
    SecretBytes keyiv(cipher->key_len + cipher->iv_len);
    if (!bcrypt_pbkdf(passphrase->view(), salt_, rounds_, keyiv.span())) return KeyFileStatus::Malformed;
    const EVP_CIPHER *evp = fetch_cipher(cipher->libcrypto);
    CipherCtxPtr ctx(EVP_CIPHER_CTX_new());
    plain = SecretBytes(sealed_.size());
    int len = 0;
    if (!evp || !ctx ||
        EVP_DecryptInit_ex2(ctx.get(), evp, keyiv.data(), keyiv.data() + cipher->key_len, nullptr) != 1 ||
        EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1 ||
        EVP_DecryptUpdate(ctx.get(), plain.data(), &len, sealed_.data(), static_cast<int>(sealed_.size())) != 1)
      return KeyFileStatus::Malformed;
  }
  Reader r(plain.view());
  uint32_t check1 = 0, check2 = 0;
  if (!r.u32(check1) || !r.u32(check2)) return KeyFileStatus::Malformed;
  if (check1 != check2) return encrypted() ? KeyFileStatus::WrongPassphrase : KeyFileStatus::Malformed;
  std::string type;
  if (!r.name(type)) return KeyFileStatus::Malformed;
  if (!is_known_type(type)) return KeyFileStatus::Unsupported;
  PkeyPtr pkey = read_private_fields(type, r);
  std::string_view note;
  if (!pkey || !r.text(note, 4096)) return KeyFileStatus::Malformed;
  // Padding is 1, 2, 3, ... up to the cipher's block.
  for (uint8_t expect = 1; r.remaining() > 0; expect++) {
    uint8_t b = 0;
    if (!r.u8(b) || b != expect) return KeyFileStatus::Malformed;
  }
  auto made = PrivateKey::from_pkey(std::move(pkey));
  if (!made || made->public_blob() != public_blob_) return KeyFileStatus::Malformed;
  key = std::move(made);
  return KeyFileStatus::Ok;
}

}  // namespace ssh
