/*
 * ECDSA and EdDSA public keys: parsing a public blob into a key (with the point decoders), writing
 * the canonical blob back, the host-key cache text and freeing, behind the five algorithm records.
 * Points come from ecc.h on the curves of ecc_curves.h; blobs go through base/marshal.h.
 */
#include "crypto/ecc_keys.h"

#include "base/memory.h"
#include "base/strbuf.h"

namespace {

ec_curve_def *curve_of(const ssh_key_algorithm *alg)
{
    return static_cast<const ec_sign_extra *>(alg->extra)->curve();
}

void put_bytes_be(strbuf *sb, const mp_number *x, size_t len)
{
    for (size_t i = len; i-- > 0;)
        put_byte(sb, mp_get_byte(x, i));
}

/* The parts both key families share, over their two point types. */
void free_point(weierstrass_point *P) { ecc_weierstrass_point_free(P); }
void free_point(edwards_point *P) { ecc_edwards_point_free(P); }
void get_affine(weierstrass_point *P, mp_number **x, mp_number **y)
{
    ecc_weierstrass_get_affine(P, x, y);
}
void get_affine(edwards_point *P, mp_number **x, mp_number **y) { ecc_edwards_get_affine(P, x, y); }

template <typename Keypair, typename Point>
key_handle *new_key(const ssh_key_algorithm *alg, ec_curve_def *curve, Point *P)
{
    Keypair *ek = snew(Keypair);
    ek->curve = curve;
    ek->publicPoint = P;
    ek->handle.vt = alg;
    return &ek->handle;
}

template <typename Keypair> void ec_freekey(key_handle *key)
{
    Keypair *ek = key_object<Keypair>(key);
    free_point(ek->publicPoint);
    smemclr(ek, sizeof(*ek));
    sfree(ek);
}

/* "name," when the curve has a name, then "0x<x>,0x<y>" in lower-case hexadecimal. */
template <typename Keypair> char *ec_cache_str(key_handle *key)
{
    Keypair *ek = key_object<Keypair>(key);
    mp_number *x, *y;
    get_affine(ek->publicPoint, &x, &y);
    strbuf *sb = strbuf_new();
    if (ek->curve->name)
        put_fmt(sb, "%s,", ek->curve->name);
    char *hx = mp_get_hex(x), *hy = mp_get_hex(y);
    put_fmt(sb, "0x%s,0x%s", hx, hy);
    burnstr(hx);
    burnstr(hy);
    mp_free(x);
    mp_free(y);
    return strbuf_to_str(sb);
}

/* ---- ECDSA ---- */

/* A point string: 0x04 x y, 0x02/0x03 x (y's parity in the low bit), or 0x00 for the identity. */
weierstrass_point *ecdsa_decode(ptrlen encoded, weierstrass_curve *wc)
{
    BinarySource src[1];
    BinarySource_init_pl(src, encoded);
    unsigned char format = get_byte(src);
    if (get_err(src))
        return nullptr;
    ptrlen rest = get_data(src, get_avail(src));
    const unsigned char *bytes = static_cast<const unsigned char *>(rest.ptr);
    switch (format) {
    case 0x00:
        return ecc_weierstrass_point_new_identity(wc);
    case 0x02:
    case 0x03: {
        mp_number *x = mp_from_bytes_be(bytes, rest.len);
        weierstrass_point *P = ecc_weierstrass_point_new_from_x(wc, x, format & 1);
        mp_free(x);
        return P;
    }
    case 0x04: {
        if (rest.len % 2)
            return nullptr;
        size_t half = rest.len / 2;
        mp_number *x = mp_from_bytes_be(bytes, half), *y = mp_from_bytes_be(bytes + half, half);
        weierstrass_point *P = ecc_weierstrass_point_new(wc, x, y);
        mp_free(x);
        mp_free(y);
        return P;
    }
    default:
        return nullptr;
    }
}

key_handle *ecdsa_new_pub(const ssh_key_algorithm *alg, ptrlen blob)
{
    ec_curve_def *curve = curve_of(alg);
    kx_assert(curve->type == EC_WEIERSTRASS);
    BinarySource src[1];
    BinarySource_init_pl(src, blob);
    get_string(src); // the key-type name, which the caller has matched
    ptrlen curve_name = get_string(src);
    ptrlen point = get_string(src);
    if (get_err(src) || !ptrlen_eq_string(curve_name, curve->name))
        return nullptr;
    weierstrass_point *P = ecdsa_decode(point, curve->w.wc);
    if (!P)
        return nullptr;
    if (!ecc_weierstrass_point_valid(P)) {
        ecc_weierstrass_point_free(P);
        return nullptr;
    }
    return new_key<ecdsa_keypair>(alg, curve, P);
}

void ecdsa_public_blob(key_handle *key, BinarySink *sink)
{
    ecdsa_keypair *ek = key_object<ecdsa_keypair>(key);
    put_stringz(sink, key->vt->ssh_id);
    put_stringz(sink, ek->curve->name);
    strbuf *point = strbuf_new();
    if (ecc_weierstrass_is_identity(ek->publicPoint)) {
        put_byte(point, 0x00);
    } else {
        mp_number *x, *y;
        ecc_weierstrass_get_affine(ek->publicPoint, &x, &y);
        put_byte(point, 0x04);
        put_bytes_be(point, x, ek->curve->fieldBytes);
        put_bytes_be(point, y, ek->curve->fieldBytes);
        mp_free(x);
        mp_free(y);
    }
    put_stringsb(sink, point);
}

/* ---- EdDSA ---- */

/* Little-endian y with x's low bit in the top bit of the last of fieldBytes bytes (RFC 8032). */
edwards_point *eddsa_decode(ptrlen encoded, const ec_curve_def *curve)
{
    mp_number *y = mp_from_bytes_le(encoded.ptr, encoded.len);
    size_t sign_bit = curve->fieldBytes * 8 - 1;
    unsigned parity = mp_get_bit(y, sign_bit);
    if (sign_bit < mp_max_bits(y)) // a shorter string has no sign bit to clear
        mp_set_bit(y, sign_bit, 0);
    edwards_point *P = nullptr;
    if (!mp_cmp_hs(y, curve->p))
        P = ecc_edwards_point_new_from_y(curve->e.ec, y, parity);
    mp_free(y);
    return P;
}

key_handle *eddsa_new_pub(const ssh_key_algorithm *alg, ptrlen blob)
{
    ec_curve_def *curve = curve_of(alg);
    kx_assert(curve->type == EC_EDWARDS);
    BinarySource src[1];
    BinarySource_init_pl(src, blob);
    get_string(src); // the key-type name, which the caller has matched
    ptrlen point = get_string(src);
    if (get_err(src))
        return nullptr;
    edwards_point *P = eddsa_decode(point, curve);
    if (!P)
        return nullptr;
    return new_key<eddsa_keypair>(alg, curve, P);
}

void eddsa_public_blob(key_handle *key, BinarySink *sink)
{
    eddsa_keypair *ek = key_object<eddsa_keypair>(key);
    size_t len = ek->curve->fieldBytes;
    kx_assert(len >= 2);
    mp_number *x, *y;
    ecc_edwards_get_affine(ek->publicPoint, &x, &y);
    strbuf *point = strbuf_new();
    for (size_t i = 0; i + 1 < len; i++)
        put_byte(point, mp_get_byte(y, i));
    // y < p leaves the top bit of the last byte clear for the sign of x.
    put_byte(point, static_cast<unsigned char>(mp_get_byte(y, len - 1) | mp_get_bit(x, 0) << 7));
    mp_free(x);
    mp_free(y);
    put_stringz(sink, key->vt->ssh_id);
    put_stringsb(sink, point);
}

const ec_sign_extra sign_extra_nistp256 = {ec_p256};
const ec_sign_extra sign_extra_nistp384 = {ec_p384};
const ec_sign_extra sign_extra_nistp521 = {ec_p521};
const ec_sign_extra sign_extra_ed25519 = {ec_ed25519};
const ec_sign_extra sign_extra_ed448 = {ec_ed448};

} // namespace

#define ECDSA_RECORD(id, extra)                                                                \
    {ecdsa_new_pub, ec_freekey<ecdsa_keypair>, ecdsa_public_blob, ec_cache_str<ecdsa_keypair>, \
     id, id, &extra}
#define EDDSA_RECORD(id, extra)                                                                \
    {eddsa_new_pub, ec_freekey<eddsa_keypair>, eddsa_public_blob, ec_cache_str<eddsa_keypair>, \
     id, id, &extra}

const ssh_key_algorithm ssh_ecdsa_nistp256 =
    ECDSA_RECORD("ecdsa-sha2-nistp256", sign_extra_nistp256);
const ssh_key_algorithm ssh_ecdsa_nistp384 =
    ECDSA_RECORD("ecdsa-sha2-nistp384", sign_extra_nistp384);
const ssh_key_algorithm ssh_ecdsa_nistp521 =
    ECDSA_RECORD("ecdsa-sha2-nistp521", sign_extra_nistp521);
const ssh_key_algorithm ssh_ecdsa_ed25519 = EDDSA_RECORD("ssh-ed25519", sign_extra_ed25519);
const ssh_key_algorithm ssh_ecdsa_ed448 = EDDSA_RECORD("ssh-ed448", sign_extra_ed448);
