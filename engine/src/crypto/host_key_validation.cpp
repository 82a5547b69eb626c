/*
 * The two validators at the library's boundary: kx_validate_host_key (a cached host key and its
 * cache text) and kx_validate_host_ca (a certification authority's key and its host-match
 * expression, parsed by cert_expr.h). Both parse the key with its algorithm record (rsa.h, dsa.h,
 * ecc_keys.h), demand the canonical blob back and then apply the rules of its family: RSA sizes,
 * DSA domain parameters with Miller-Rabin rounds (millerrabin.h), curve points (ecc.h).
 */
#include "tidewell/kx.h"

#include <cstring>

#include "base/memory.h"
#include "base/strbuf.h"
#include "crypto/cert_expr.h"
#include "crypto/dsa.h"
#include "crypto/ecc_keys.h"
#include "crypto/millerrabin.h"
#include "crypto/modarith.h"
#include "crypto/montgomery.h"
#include "crypto/rsa.h"

namespace {

constexpr size_t kMaxBlobBytes = 4096;
constexpr size_t kMaxKeyTypeChars = 64;
constexpr size_t kMaxCacheTextChars = 8192;
constexpr size_t kMaxExpressionChars = 1024;
constexpr unsigned kPrimalityRounds = 32;

bool rsa_acceptable(key_handle *key)
{
    rsa_keypair *rsa = key_object<rsa_keypair>(key);
    size_t modulus_bits = mp_get_nbits(rsa->modulus);
    return modulus_bits >= 1024 && modulus_bits <= 16384 && mp_get_nbits(rsa->exponent) <= 32 &&
           mp_get_bit(rsa->exponent, 0) && !mp_eq_integer(rsa->exponent, 1) &&
           mp_get_bit(rsa->modulus, 0);
}

bool probably_prime(const mp_number *n)
{
    miller_rabin *mr = miller_rabin_new(n);
    bool passed = true;
    for (unsigned round = 0; passed && round < kPrimalityRounds; round++)
        passed = miller_rabin_test_random(mr);
    miller_rabin_free(mr);
    return passed;
}

/* At least 2, below p - 1, and of order dividing q: value^q mod p = 1. */
bool in_dsa_subgroup(const mp_number *value, const dsa_keypair *dsa, const mp_number *p_minus_1)
{
    if (mp_get_nbits(value) < 2 || mp_cmp_hs(value, p_minus_1))
        return false;
    mp_number *power = mp_modpow(value, dsa->q, dsa->p);
    bool one = mp_eq_integer(power, 1);
    mp_free(power);
    return one;
}

/* The checks run in an order that makes each arithmetic step's precondition hold: p is odd
 * before anything is reduced modulo p, and q and p are odd before their primality tests. */
bool dsa_acceptable(key_handle *key)
{
    dsa_keypair *dsa = key_object<dsa_keypair>(key);
    size_t p_bits = mp_get_nbits(dsa->p);
    if (p_bits < 1024 || p_bits > 2048 || mp_get_nbits(dsa->q) != 160 ||
        !mp_get_bit(dsa->p, 0) || !mp_get_bit(dsa->q, 0))
        return false;
    mp_number *p_minus_1 = mp_copy(dsa->p);
    mp_sub_integer_into(p_minus_1, p_minus_1, 1);
    mp_number *remainder = mp_mod(p_minus_1, dsa->q);
    bool ok = mp_eq_integer(remainder, 0) && in_dsa_subgroup(dsa->g, dsa, p_minus_1) &&
              in_dsa_subgroup(dsa->y, dsa, p_minus_1) && probably_prime(dsa->q) &&
              probably_prime(dsa->p);
    mp_free(remainder);
    mp_free(p_minus_1);
    return ok;
}

/* Not the identity, and sent to the identity by the generator's order: exactly the points of
 * the prime-order subgroup other than the identity. */
bool eddsa_acceptable(key_handle *key)
{
    eddsa_keypair *ek = key_object<eddsa_keypair>(key);
    mp_number *x, *y;
    ecc_edwards_get_affine(ek->publicPoint, &x, &y);
    bool identity = mp_eq_integer(x, 0) && mp_eq_integer(y, 1);
    mp_free(x);
    mp_free(y);
    if (identity)
        return false;
    edwards_point *product = ecc_edwards_multiply(ek->publicPoint, ek->curve->e.G_order);
    ecc_edwards_get_affine(product, &x, &y);
    bool in_subgroup = mp_eq_integer(x, 0) && mp_eq_integer(y, 1);
    mp_free(x);
    mp_free(y);
    ecc_edwards_point_free(product);
    return in_subgroup;
}

bool ecdsa_acceptable(key_handle *key)
{
    return !ecc_weierstrass_is_identity(key_object<ecdsa_keypair>(key)->publicPoint);
}

/* The rules each algorithm adds to parsing and re-encoding. */
struct family_rule {
    const ssh_key_algorithm *alg;
    bool (*acceptable)(key_handle *key);
};

const family_rule kFamilyRules[] = {
    {&ssh_rsa, rsa_acceptable},
    {&ssh_dsa, dsa_acceptable},
    {&ssh_ecdsa_ed25519, eddsa_acceptable},
    {&ssh_ecdsa_ed448, eddsa_acceptable},
    {&ssh_ecdsa_nistp256, ecdsa_acceptable},
    {&ssh_ecdsa_nistp384, ecdsa_acceptable},
    {&ssh_ecdsa_nistp521, ecdsa_acceptable},
};

bool family_acceptable(key_handle *key)
{
    for (const family_rule &rule : kFamilyRules)
        if (rule.alg == key->vt)
            return rule.acceptable(key);
    return false;
}

bool cache_text_matches(key_handle *key, const char *cache_text)
{
    char *actual = ssh_key_cache_str(key);
    bool same = actual && strcmp(actual, cache_text) == 0;
    sfree(actual);
    return same;
}

bool reencodes_to(key_handle *key, ptrlen blob)
{
    strbuf *sb = strbuf_new();
    ssh_key_public_blob(key, BinarySink_UPCAST(sb));
    bool same = ptrlen_eq_ptrlen(ptrlen_from_strbuf(sb), blob);
    strbuf_free(sb);
    return same;
}

/* cache_text may be null, and then no cache text is compared. */
int validate_public_key(const ssh_key_algorithm *alg, ptrlen blob, const char *cache_text)
{
    BinarySource src[1];
    BinarySource_init_pl(src, blob);
    if (!ptrlen_eq_string(get_string(src), alg->ssh_id))
        return 0;
    key_handle *key = ssh_key_new_pub(alg, blob);
    if (!key)
        return 0;
    bool ok = (!cache_text || cache_text_matches(key, cache_text)) && reencodes_to(key, blob) &&
              family_acceptable(key);
    ssh_key_free(key);
    return ok ? 1 : 0;
}

/* Cache identifiers in the order they are tried. */
const ssh_key_algorithm *const kHostKeyAlgorithms[] = {
    &ssh_ecdsa_ed448,    &ssh_dsa,            &ssh_rsa,           &ssh_ecdsa_ed25519,
    &ssh_ecdsa_nistp256, &ssh_ecdsa_nistp384, &ssh_ecdsa_nistp521,
};

const ssh_key_algorithm *host_key_algorithm(const char *keytype)
{
    for (const ssh_key_algorithm *alg : kHostKeyAlgorithms)
        if (strcmp(keytype, alg->cache_type_id) == 0)
            return alg;
    return nullptr;
}

/* The authorities' key types, by the blob's own first string, in the order they are tried:
 * DSA and Ed448 keys never certify hosts. */
const ssh_key_algorithm *const kHostCaAlgorithms[] = {
    &ssh_rsa, &ssh_ecdsa_ed25519, &ssh_ecdsa_nistp256, &ssh_ecdsa_nistp384, &ssh_ecdsa_nistp521,
};

const ssh_key_algorithm *host_ca_algorithm(ptrlen ssh_id)
{
    for (const ssh_key_algorithm *alg : kHostCaAlgorithms)
        if (ptrlen_eq_string(ssh_id, alg->ssh_id))
            return alg;
    return nullptr;
}

} // namespace

int kx_validate_host_key(const char *keytype, const unsigned char *blob, size_t len,
                         const char *cache_text)
{
    if (!keytype || !blob || !cache_text || len < 1 || len > kMaxBlobBytes)
        return 0;
    if (strnlen(keytype, kMaxKeyTypeChars + 1) > kMaxKeyTypeChars ||
        strnlen(cache_text, kMaxCacheTextChars + 1) > kMaxCacheTextChars)
        return 0;
    const ssh_key_algorithm *alg = host_key_algorithm(keytype);
    if (!alg)
        return 0;
    return validate_public_key(alg, make_ptrlen(blob, len), cache_text);
}

int kx_validate_host_ca(const unsigned char *blob, size_t len, const char *expr)
{
    if (!expr || !blob || len < 1 || len > kMaxBlobBytes || !expr[0] ||
        strnlen(expr, kMaxExpressionChars + 1) > kMaxExpressionChars)
        return 0;
    BinarySource src[1];
    BinarySource_init(src, blob, len);
    const ssh_key_algorithm *alg = host_ca_algorithm(get_string(src));
    if (!alg || !validate_public_key(alg, make_ptrlen(blob, len), nullptr))
        return 0;
    return cert_expr_valid(expr, nullptr, nullptr) ? 1 : 0;
}
