/*
 * Curve arithmetic and curve definitions: the NIST constants and point decompression against
 * OpenSSL, the curve-equation test, affine conversion of scaled points, and the Edwards group law
 * (order of the generators, doubling, the identity, linearity of the ladder).
 */
#include "crypto/ecc_curves.h"

#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/err.h>
#include <openssl/obj_mac.h>

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "bn_oracle.h"
#include "crypto/modarith.h"

using mptest::Bn;
using mptest::Mp;

namespace {

std::string hex(const mp_number *x)
{
    char *h = mp_get_hex(x);
    std::string s = h;
    sfree(h);
    return s;
}

std::string hex(const BIGNUM *x)
{
    char *h = BN_bn2hex(x);
    std::string s = h;
    OPENSSL_free(h);
    for (char &c : s)
        c = static_cast<char>(tolower(c));
    return s == "0" ? s : s.substr(s.find_first_not_of('0'));
}

struct Affine {
    std::string x, y;
    bool operator==(const Affine &o) const { return x == o.x && y == o.y; }
};

template <typename Point>
Affine affineOf(Point *P, void (*get)(Point *, mp_number **, mp_number **))
{
    mp_number *x, *y;
    get(P, &x, &y);
    Affine a{hex(x), hex(y)};
    mp_free(x);
    mp_free(y);
    return a;
}

Affine affine(weierstrass_point *P) { return affineOf(P, ecc_weierstrass_get_affine); }
Affine affine(edwards_point *P) { return affineOf(P, ecc_edwards_get_affine); }

std::ostream &operator<<(std::ostream &os, const Affine &a) { return os << a.x << "," << a.y; }

Mp mpHex(const char *text) { return Mp(mp_from_hex(text)); }

struct NistCurve {
    ec_curve_def *(*def)();
    int nid;
};

const NistCurve kNist[] = {
    {ec_p256, NID_X9_62_prime256v1}, {ec_p384, NID_secp384r1}, {ec_p521, NID_secp521r1}};

/* A point's plain coordinates scaled to Jacobian (l^2 x, l^3 y, l) by a chosen l. */
void scaleJacobian(weierstrass_point *P, const mp_number *l)
{
    montgomery_context *mc = P->wc->field.mc;
    mp_number *ml = monty_import(mc, l);
    mp_number *l2 = monty_mul(mc, ml, ml), *l3 = monty_mul(mc, l2, ml);
    monty_mul_into(mc, P->X, P->X, l2);
    monty_mul_into(mc, P->Y, P->Y, l3);
    monty_mul_into(mc, P->Z, P->Z, ml);
    for (mp_number *t : {ml, l2, l3})
        mp_free(t);
}

} // namespace

TEST(EccCurves, NistConstantsMatchOpenSSL)
{
    mptest::BnCtx ctx;
    for (const NistCurve &c : kNist) {
        ec_curve_def *def = c.def();
        EC_GROUP *group = EC_GROUP_new_by_curve_name(c.nid);
        Bn p = mptest::bnNew(), a = mptest::bnNew(), b = mptest::bnNew();
        Bn gx = mptest::bnNew(), gy = mptest::bnNew();
        ASSERT_TRUE(EC_GROUP_get_curve(group, p.get(), a.get(), b.get(), ctx));
        ASSERT_TRUE(
            EC_POINT_get_affine_coordinates(group, EC_GROUP_get0_generator(group), gx.get(), gy.get(), ctx));
        montgomery_context *mc = def->w.wc->field.mc;
        Mp ma(monty_export(mc, def->w.wc->a)), mb(monty_export(mc, def->w.wc->b));
        EXPECT_EQ(hex(def->p), hex(p.get())) << def->name;
        EXPECT_EQ(hex(ma.get()), hex(a.get())) << def->name;
        EXPECT_EQ(hex(mb.get()), hex(b.get())) << def->name;
        EXPECT_EQ(affine(def->w.G), (Affine{hex(gx.get()), hex(gy.get())})) << def->name;
        EXPECT_EQ(hex(def->w.G_order), hex(EC_GROUP_get0_order(group))) << def->name;
        EXPECT_EQ(def->field_bit_count, static_cast<size_t>(EC_GROUP_get_degree(group)));
        EXPECT_EQ(def->fieldBytes, (def->field_bit_count + 7) / 8);
        EC_GROUP_free(group);
    }
    EXPECT_EQ(ec_p256(), ec_p256()); // built once
}

TEST(EccWeierstrass, DecompressionAgreesWithOpenSSL)
{
    mptest::BnCtx ctx;
    std::mt19937_64 rng(5);
    for (const NistCurve &c : kNist) {
        ec_curve_def *def = c.def();
        EC_GROUP *group = EC_GROUP_new_by_curve_name(c.nid);
        EC_POINT *point = EC_POINT_new(group);
        int found = 0, missing = 0;
        for (int trial = 0; trial < 40; trial++) {
            Mp x(mp_make_sized(def->p->nw));
            for (size_t i = 0; i < x->nw; i++)
                x->w[i] = rng();
            mp_reduce_mod_2to(x.get(), def->field_bit_count - 1);
            Bn bx = mptest::toBn(x.get());
            bool exists = EC_POINT_set_compressed_coordinates(group, point, bx.get(), 0, ctx);
            ERR_clear_error();
            weierstrass_point *even = ecc_weierstrass_point_new_from_x(def->w.wc, x.get(), 0);
            ASSERT_EQ(even != nullptr, exists) << def->name << " x=" << hex(x.get());
            if (!even) {
                missing++;
                continue;
            }
            found++;
            Bn bx2 = mptest::bnNew(), by = mptest::bnNew();
            EC_POINT_get_affine_coordinates(group, point, bx2.get(), by.get(), ctx);
            EXPECT_EQ(affine(even), (Affine{hex(x.get()), hex(by.get())}));
            EXPECT_TRUE(ecc_weierstrass_point_valid(even));
            // The other parity gives p - y.
            weierstrass_point *odd = ecc_weierstrass_point_new_from_x(def->w.wc, x.get(), 1);
            Bn minus_y = mptest::bnNew();
            BN_sub(minus_y.get(), mptest::toBn(def->p).get(), by.get());
            EXPECT_EQ(affine(odd).y, hex(minus_y.get()));
            ecc_weierstrass_point_free(even);
            ecc_weierstrass_point_free(odd);
        }
        EXPECT_GT(found, 5);
        EXPECT_GT(missing, 5);
        EC_POINT_free(point);
        EC_GROUP_free(group);
    }
}

TEST(EccWeierstrass, CurveEquationAndIdentity)
{
    ec_curve_def *def = ec_p256();
    EXPECT_TRUE(ecc_weierstrass_point_valid(def->w.G));
    EXPECT_FALSE(ecc_weierstrass_is_identity(def->w.G));
    Affine g = affine(def->w.G);
    Mp gx = mpHex(g.x.c_str()), gy = mpHex(g.y.c_str());
    mp_add_integer_into(gy.get(), gy.get(), 1);
    weierstrass_point *moved = ecc_weierstrass_point_new(def->w.wc, gx.get(), gy.get());
    EXPECT_FALSE(ecc_weierstrass_point_valid(moved));
    ecc_weierstrass_point_free(moved);

    weierstrass_point *id = ecc_weierstrass_point_new_identity(def->w.wc);
    EXPECT_TRUE(ecc_weierstrass_point_valid(id));
    EXPECT_TRUE(ecc_weierstrass_is_identity(id));
    EXPECT_EQ(affine(id), (Affine{"0", "0"}));
    EXPECT_TRUE(ecc_weierstrass_is_identity(id)); // still the identity after normalising
    ecc_weierstrass_point_free(id);
}

TEST(EccWeierstrass, AffineConversionNormalisesAJacobianPoint)
{
    for (const NistCurve &c : kNist) {
        ec_curve_def *def = c.def();
        Affine g = affine(def->w.G);
        Mp gx = mpHex(g.x.c_str()), gy = mpHex(g.y.c_str()), l(mp_from_integer(0xfeedf00d));
        weierstrass_point *P = ecc_weierstrass_point_new(def->w.wc, gx.get(), gy.get());
        scaleJacobian(P, l.get());
        EXPECT_TRUE(ecc_weierstrass_point_valid(P));
        Mp z(monty_export(def->w.wc->field.mc, P->Z));
        EXPECT_EQ(hex(z.get()), "feedf00d");
        EXPECT_EQ(affine(P), g);
        z.reset(monty_export(def->w.wc->field.mc, P->Z));
        EXPECT_EQ(hex(z.get()), "1");
        EXPECT_EQ(affine(P), g);
        ecc_weierstrass_point_free(P);
    }
}

TEST(EccEdwards, GeneratorsHaveTheCurveOrder)
{
    for (ec_curve_def *def : {ec_ed25519(), ec_ed448()}) {
        edwards_point *G = def->e.G;
        edwards_point *LG = ecc_edwards_multiply(G, def->e.G_order);
        EXPECT_EQ(affine(LG), (Affine{"0", "1"})) << def->display_text;
        ecc_edwards_point_free(LG);

        // (0, -1) has order 2, and the order is odd.
        Mp zero(mp_from_integer(0)), minus_one(mp_copy(def->p));
        mp_sub_integer_into(minus_one.get(), minus_one.get(), 1);
        edwards_point *T = ecc_edwards_point_new(def->e.ec, zero.get(), minus_one.get());
        edwards_point *LT = ecc_edwards_multiply(T, def->e.G_order);
        EXPECT_EQ(affine(LT), (Affine{"0", hex(minus_one.get())})) << def->display_text;
        ecc_edwards_point_free(T);
        ecc_edwards_point_free(LT);
        EXPECT_EQ(def->fieldBytes, (def->field_bit_count + 8) / 8);
    }
}

TEST(EccEdwards, AdditionDoublingAndTheIdentity)
{
    for (ec_curve_def *def : {ec_ed25519(), ec_ed448()}) {
        edwards_point *G = def->e.G;
        Mp two(mp_from_integer(2)), one(mp_from_integer(1));
        edwards_point *sum = ecc_edwards_add(G, G), *dbl = ecc_edwards_multiply(G, two.get());
        EXPECT_EQ(affine(sum), affine(dbl));
        edwards_point *id = ecc_edwards_point_new_from_y(def->e.ec, one.get(), 0);
        ASSERT_NE(id, nullptr);
        EXPECT_EQ(affine(id), (Affine{"0", "1"}));
        edwards_point *plus_id = ecc_edwards_add(G, id);
        EXPECT_EQ(affine(plus_id), affine(G));
        for (edwards_point *P : {sum, dbl, id, plus_id})
            ecc_edwards_point_free(P);
    }
}

TEST(EccEdwards, LadderIsLinearAndMatchesRepeatedAddition)
{
    std::mt19937_64 rng(9);
    for (ec_curve_def *def : {ec_ed25519(), ec_ed448()}) {
        edwards_point *G = def->e.G;
        edwards_point *acc = ecc_edwards_add(G, G);
        for (uint64_t k = 3; k <= 12; k++) {
            edwards_point *next = ecc_edwards_add(acc, G);
            ecc_edwards_point_free(acc);
            acc = next;
            Mp n(mp_from_integer(k));
            edwards_point *kG = ecc_edwards_multiply(G, n.get());
            EXPECT_EQ(affine(kG), affine(acc)) << k;
            ecc_edwards_point_free(kG);
        }
        ecc_edwards_point_free(acc);

        // a G + b G = ((a + b) mod L) G for scalars as wide as the order.
        for (int trial = 0; trial < 3; trial++) {
            Mp a(mp_make_sized(def->e.G_order->nw)), b(mp_make_sized(def->e.G_order->nw));
            for (size_t i = 0; i < a->nw; i++) {
                a->w[i] = rng();
                b->w[i] = rng();
            }
            Mp ra(mp_mod(a.get(), def->e.G_order)), rb(mp_mod(b.get(), def->e.G_order));
            Mp s(mp_modadd(ra.get(), rb.get(), def->e.G_order));
            edwards_point *aG = ecc_edwards_multiply(G, ra.get());
            edwards_point *bG = ecc_edwards_multiply(G, rb.get());
            edwards_point *sG = ecc_edwards_multiply(G, s.get());
            edwards_point *added = ecc_edwards_add(aG, bG);
            EXPECT_EQ(affine(added), affine(sG)) << def->display_text;
            for (edwards_point *P : {aG, bG, sG, added})
                ecc_edwards_point_free(P);
        }
    }
}

TEST(EccEdwards, PointFromYChoosesParityOrFindsNone)
{
    ec_curve_def *def = ec_ed25519();
    Affine g = affine(def->e.G);
    Mp gy = mpHex(g.y.c_str());
    edwards_point *even = ecc_edwards_point_new_from_y(def->e.ec, gy.get(), 0);
    edwards_point *odd = ecc_edwards_point_new_from_y(def->e.ec, gy.get(), 1);
    EXPECT_EQ(affine(even), g); // the base point's x is even
    Mp gx = mpHex(g.x.c_str());
    Mp neg(mp_sub(def->p, gx.get()));
    EXPECT_EQ(affine(odd), (Affine{hex(neg.get()), g.y}));
    ecc_edwards_point_free(even);
    ecc_edwards_point_free(odd);

    // y = 2 has no x on edwards25519: (4 - 1) / (4d + 1) is not a square.
    Mp two(mp_from_integer(2));
    EXPECT_EQ(ecc_edwards_point_new_from_y(def->e.ec, two.get(), 0), nullptr);
}
