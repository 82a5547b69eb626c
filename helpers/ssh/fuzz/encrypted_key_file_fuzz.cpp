/*
 * The private parts of protected key files, which the plain key-file target never reaches: the
 * input's private blob (QKF version 3 or 2) or private section (openssh-key-v1) is sealed with a
 * known passphrase at the smallest cost, so the reader derives, decrypts and checks the MAC
 * cheaply and then parses what the fuzzer chose. The first byte picks the format; then three
 * strings: the key type, the public blob, the private part. With the right passphrase a sealed
 * QKF file is never "wrong passphrase", and with another one it always is; a key that loads
 * matches the public blob it was sealed with and writes out again.
 */
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "ssh/keys/key_file.h"
#include "ssh/keys/openssh_key_file.h"
#include "ssh/keys/qkf_key_file.h"

using namespace ssh;

namespace {

enum class Format : uint8_t { qkfCurrent, qkfLegacy, openssh };

std::optional<SecretBytes> seal(Format format, const std::vector<ByteView> &fields, const SecretBytes &pass)
{
    const std::string type(asText(fields[0]));
    SecretBytes secret(fields[2]);
    switch (format) {
    case Format::qkfCurrent:
        return sealQkfKeyFile(type, fields[1], secret, &pass, QkfVersion::current, "fuzz",
                              Argon2Cost{8, 1, 1});
    case Format::qkfLegacy: return sealQkfKeyFile(type, fields[1], secret, &pass, QkfVersion::legacy, "fuzz");
    case Format::openssh:
        for (uint8_t pad = 1; secret.size() % 16 != 0; pad++)
            secret.push_back(pad);
        return sealOpensshKeyFile(fields[1], secret, &pass, 1);
    }
    return std::nullopt;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    if (size == 0)
        return 0;
    const auto format = static_cast<Format>(bytes[0] % 3);
    std::vector<ByteView> fields;
    fuzz::eachString(
        ByteView(bytes + 1, size - 1), [&](ByteView s) { fields.push_back(s); }, 1u << 16);
    if (fields.size() < 3)
        return 0;
    const SecretBytes pass(asBytes("fuzz")), other(asBytes("other"));
    auto file = seal(format, fields, pass);
    if (!file)
        return 0;

    KeyFileInfo info;
    const KeyFileStatus inspected = inspectKeyFile(file->view(), info);
    std::optional<PrivateKey> key;
    const KeyFileStatus loaded = loadKeyFile(file->view(), &pass, key);
    fuzz::require((loaded == KeyFileStatus::ok) == key.has_value());
    if (format != Format::openssh && inspected == KeyFileStatus::ok) {
        fuzz::require(loaded != KeyFileStatus::wrongPassphrase);
        std::optional<PrivateKey> unused;
        fuzz::require(loadKeyFile(file->view(), &other, unused) == KeyFileStatus::wrongPassphrase);
    }
    if (!key)
        return 0;
    fuzz::require(inspected == KeyFileStatus::ok && info.encrypted);
    fuzz::require(key->publicBlob() == Bytes(fields[1].begin(), fields[1].end()));
    if (auto again = writeQkfKeyFile(*key, &pass, QkfVersion::current, "again", Argon2Cost{8, 1, 1})) {
        std::optional<PrivateKey> reread;
        fuzz::require(loadKeyFile(again->view(), &pass, reread) == KeyFileStatus::ok &&
                      reread->publicBlob() == key->publicBlob());
    }
    return 0;
}
