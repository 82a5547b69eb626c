/*
 * The host-key and host-CA validators at the library's boundary. The first byte picks the
 * validator and the cache key type, the next two give the blob's length, then the blob, then the
 * cache text or match expression. Each answers 0 or 1; a host key accepted with its cache text is
 * refused with any other, and one of a family that certifies hosts is an acceptable authority.
 * An expression that an authority may carry matches host names without fault, and joined as an
 * old-style wildcard it still parses.
 */
#include "base/memory.h"
#include "crypto/cert_expr.h"
#include "tidewell/kx.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

void require(bool holds)
{
    if (!holds)
        std::abort();
}

constexpr std::array<const char *, 7> kCacheKeyTypes{
    "rsa2", "dss", "ssh-ed25519", "ssh-ed448", "ecdsa-sha2-nistp256", "ecdsa-sha2-nistp384", "ecdsa-sha2-nistp521",
};

bool certifiesHosts(std::string_view type) { return type != "dss" && type != "ssh-ed448"; }

void checkHostKey(const char *type, const unsigned char *blob, size_t len, const std::string &cache)
{
    const int ok = kx_validate_host_key(type, blob, len, cache.c_str());
    require(ok == 0 || ok == 1);
    if (!ok)
        return;
    require(kx_validate_host_key(type, blob, len, (cache + "0").c_str()) == 0);
    if (certifiesHosts(type))
        require(kx_validate_host_ca(blob, len, "*") == 1);
}

void checkAuthority(const unsigned char *blob, size_t len, const std::string &expr)
{
    const int ok = kx_validate_host_ca(blob, len, expr.c_str());
    require(ok == 0 || ok == 1);
    if (!ok)
        return;
    require(cert_expr_valid(expr.c_str(), nullptr, nullptr));
    cert_expr_match_str(expr.c_str(), "web.example", 22);
    cert_expr_match_str(expr.c_str(), "", 0);
    cert_expr_builder *builder = cert_expr_builder_new();
    cert_expr_builder_add(builder, expr.c_str());
    char *joined = cert_expr_expression(builder);
    require(!joined[0] || cert_expr_valid(joined, nullptr, nullptr));
    sfree(joined);
    cert_expr_builder_free(builder);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *bytes, std::size_t size)
{
    if (size < 3)
        return 0;
    const size_t len = std::min<size_t>(size - 3, (size_t{bytes[1]} << 8) | bytes[2]);
    const unsigned char *blob = bytes + 3;
    // Both validators take C strings: the text ends at its first NUL.
    const char *rest = reinterpret_cast<const char *>(blob + len);
    const std::string text(rest, strnlen(rest, size - 3 - len));
    if (bytes[0] & 1)
        checkAuthority(blob, len, text);
    else
        checkHostKey(kCacheKeyTypes[(bytes[0] >> 1) % kCacheKeyTypes.size()], blob, len, text);
    return 0;
}
