/*
 * The five curve definitions from their published constants (FIPS 186-4 for the NIST curves,
 * RFC 8032 for the Edwards curves), written as hexadecimal text, each built on its first call and
 * never freed. The arithmetic objects come from ecc.h.
 */
#include "crypto/ecc_curves.h"

#include "base/memory.h"

namespace {

struct weierstrass_constants {
    const char *name;
    size_t bits;
    const char *p, *a, *b, *gx, *gy, *order;
    unsigned nonsquare;
};

struct edwards_constants {
    const char *display_text;
    size_t bits;
    const char *p, *d, *a, *gx, *gy, *order;
    unsigned nonsquare;
    uint32_t cofactor_bit_count;
};

const weierstrass_constants kP256 = {
    "nistp256", 256,
    "ffffffff00000001000000000000000000000000ffffffffffffffffffffffff",
    "ffffffff00000001000000000000000000000000fffffffffffffffffffffffc",
    "5ac635d8aa3a93e7b3ebbd55769886bc651d06b0cc53b0f63bce3c3e27d2604b",
    "6b17d1f2e12c4247f8bce6e563a440f277037d812deb33a0f4a13945d898c296",
    "4fe342e2fe1a7f9b8ee7eb4a7c0f9e162bce33576b315ececbb6406837bf51f5",
    "ffffffff00000000ffffffffffffffffbce6faada7179e84f3b9cac2fc632551",
    3,
};

const weierstrass_constants kP384 = {
    "nistp384", 384,
    "fffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffe"
    "ffffffff0000000000000000ffffffff",
    "fffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffe"
    "ffffffff0000000000000000fffffffc",
    "b3312fa7e23ee7e4988e056be3f82d19181d9c6efe8141120314088f5013875a"
    "c656398d8a2ed19d2a85c8edd3ec2aef",
    "aa87ca22be8b05378eb1c71ef320ad746e1d3b628ba79b9859f741e082542a38"
    "5502f25dbf55296c3a545e3872760ab7",
    "3617de4a96262c6f5d9e98bf9292dc29f8f41dbd289a147ce9da3113b5f0b8c0"
    "0a60b1ce1d7e819d7a431d7c90ea0e5f",
    "ffffffffffffffffffffffffffffffffffffffffffffffffc7634d81f4372ddf"
    "581a0db248b0a77aecec196accc52973",
    19,
};

const weierstrass_constants kP521 = {
    "nistp521", 521,
    "01ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff"
    "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff",
    "01ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff"
    "fffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffc",
    "0051953eb9618e1c9a1f929a21a0b68540eea2da725b99b315f3b8b489918ef1"
    "09e156193951ec7e937b1652c0bd3bb1bf073573df883d2c34f1ef451fd46b503f00",
    "00c6858e06b70404e9cd9e3ecb662395b4429c648139053fb521f828af606b4d"
    "3dbaa14b5e77efe75928fe1dc127a2ffa8de3348b3c1856a429bf97e7e31c2e5bd66",
    "011839296a789a3bc0045c8a5fb42c7d1bd998f54449579b446817afbd17273e"
    "662c97ee72995ef42640c550b9013fad0761353c7086a272c24088be94769fd16650",
    "01ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff"
    "fffa51868783bf2f966b7fcc0148f709a5d03bb5c9b8899c47aebb6fb71e91386409",
    3,
};

const edwards_constants kEd25519 = {
    "Ed25519", 255,
    "7fffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffed",
    // -121665/121666
    "52036cee2b6ffe738cc740797779e89800700a4d4141d8ab75eb4dca135978a3",
    // -1
    "7fffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffec",
    "216936d3cd6e53fec0a4e231fdd6dc5c692cc7609525a7b2c9562d608f25d51a",
    "6666666666666666666666666666666666666666666666666666666666666658",
    "1000000000000000000000000000000014def9dea2f79cd65812631a5cf5d3ed",
    2, 3,
};

const edwards_constants kEd448 = {
    "Ed448", 448,
    "fffffffffffffffffffffffffffffffffffffffffffffffffffffffeffffffff"
    "ffffffffffffffffffffffffffffffffffffffffffffffff",
    // -39081
    "fffffffffffffffffffffffffffffffffffffffffffffffffffffffeffffffff"
    "ffffffffffffffffffffffffffffffffffffffffffff6756",
    "01",
    "4f1970c66bed0ded221d15a622bf36da9e146570470f1767ea6de324a3d3a464"
    "12ae1af72ab66511433b80e18b00938e2626a82bc70cc05e",
    "693f46716eb6bc248876203756c9c7624bea73736ca3984087789c1e05a0c2d7"
    "3ad3ff1ce67c39c4fdbd132c4ed7c8ad9808795bf230fa14",
    "3fffffffffffffffffffffffffffffffffffffffffffffffffffffff7cca23e9"
    "c44edb49aed63690216cc2728dc58f552378c292ab5844f3",
    7, 2,
};

ec_curve_def *blank_def(ec_curve_type type, const char *p_hex, size_t bits)
{
    ec_curve_def *def = snew(ec_curve_def);
    smemclr(def, sizeof(*def));
    def->type = type;
    def->field_bit_count = bits;
    // Edwards encodings need one spare bit for the sign of x.
    def->fieldBytes = type == EC_EDWARDS ? (bits + 8) / 8 : (bits + 7) / 8;
    def->p = mp_from_hex(p_hex);
    return def;
}

ec_curve_def *build_weierstrass(const weierstrass_constants &k)
{
    ec_curve_def *def = blank_def(EC_WEIERSTRASS, k.p, k.bits);
    def->name = def->display_text = k.name;
    mp_number *a = mp_from_hex(k.a), *b = mp_from_hex(k.b), *z = mp_from_integer(k.nonsquare);
    mp_number *gx = mp_from_hex(k.gx), *gy = mp_from_hex(k.gy);
    def->w.wc = ecc_weierstrass_curve(def->p, a, b, z);
    def->w.G = ecc_weierstrass_point_new(def->w.wc, gx, gy);
    def->w.G_order = mp_from_hex(k.order);
    for (mp_number *t : {a, b, z, gx, gy})
        mp_free(t);
    return def;
}

ec_curve_def *build_edwards(const edwards_constants &k)
{
    ec_curve_def *def = blank_def(EC_EDWARDS, k.p, k.bits);
    def->display_text = k.display_text;
    mp_number *d = mp_from_hex(k.d), *a = mp_from_hex(k.a), *z = mp_from_integer(k.nonsquare);
    mp_number *gx = mp_from_hex(k.gx), *gy = mp_from_hex(k.gy);
    def->e.ec = ecc_edwards_curve(def->p, d, a, z);
    def->e.G = ecc_edwards_point_new(def->e.ec, gx, gy);
    def->e.G_order = mp_from_hex(k.order);
    def->e.cofactor_bit_count = k.cofactor_bit_count;
    for (mp_number *t : {d, a, z, gx, gy})
        mp_free(t);
    return def;
}

} // namespace

ec_curve_def *ec_p256()
{
    static ec_curve_def *def = build_weierstrass(kP256);
    return def;
}

ec_curve_def *ec_p384()
{
    static ec_curve_def *def = build_weierstrass(kP384);
    return def;
}

ec_curve_def *ec_p521()
{
    static ec_curve_def *def = build_weierstrass(kP521);
    return def;
}

ec_curve_def *ec_ed25519()
{
    static ec_curve_def *def = build_edwards(kEd25519);
    return def;
}

ec_curve_def *ec_ed448()
{
    static ec_curve_def *def = build_edwards(kEd448);
    return def;
}
