/*
 * Private-key files in every format we read (openssh-key-v1, PEM and PKCS#8, QKF), user
 * certificate lines, public-key lines and RFC 4716 files. Without a passphrase, so no key derivation runs on a fuzzed cost; what a
 * file asks for beyond the caps must be refused before anything is derived.
 */
#include <cstddef>
#include <cstdint>

#include "fuzz_input.h"
#include "ssh/keys/key_file.h"
#include "ssh/keys/public_key_line.h"
#include "ssh/keys/rfc4716_file.h"
#include "ssh/keys/user_certificate.h"

using namespace ssh;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    ByteView data(bytes, size);
    KeyFileInfo info;
    KeyFileStatus inspected = inspectKeyFile(data, info);
    std::optional<PrivateKey> key;
    KeyFileStatus loaded = loadKeyFile(data, nullptr, key);
    fuzz::require((loaded == KeyFileStatus::ok) == key.has_value());
    if (loaded == KeyFileStatus::ok)
        fuzz::require(inspected == KeyFileStatus::ok && !info.encrypted);
    UserCertificate::fromLine(asText(data));
    parsePublicLine(asText(data));
    parseRfc4716File(asText(data));
    return 0;
}
