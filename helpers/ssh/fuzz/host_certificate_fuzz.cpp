/*
 * Host-key and host-certificate blobs: parsed, and a certificate checked against an authority
 * holding its own authority key, with the RSA permissions the first byte gives; a trusted
 * certificate must have passed every check.
 */
#include <cstddef>
#include <cstdint>

#include "fuzz_input.h"
#include "ssh/hostkey/host_certificate.h"

using namespace ssh;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    if (size < 1)
        return 0;
    ByteView blob(bytes + 1, size - 1);
    PublicKey::parse(blob);
    auto cert = HostCertificate::parse(blob);
    if (!cert)
        return 0;
    TrustedAuthority authority{cert->caBlob, [](std::string_view host, uint16_t) { return host == "h"; },
                               bool(bytes[0] & 1), bool(bytes[0] & 2), bool(bytes[0] & 4)};
    std::string problem = checkHostCertificate(*cert, {authority}, "h", 22, uint64_t{1} << 31);
    if (problem.empty())
        fuzz::require(cert->validAfter <= (uint64_t{1} << 31) && cert->criticalOptions.empty());
    return 0;
}
