/*
 * Short Weierstrass curves and their points in Jacobian coordinates: construction from affine or
 * x-only input, the identity, the curve-equation test and conversion back to affine form. The
 * ECDSA key code (ecc_keys.cpp) uses it; the field comes from ecc_field.h.
 */
#include "crypto/ecc.h"

#include "base/memory.h"

namespace {

weierstrass_point *point_of(weierstrass_curve *wc, mp_number *X, mp_number *Y, mp_number *Z)
{
    weierstrass_point *P = snew(weierstrass_point);
    *P = {X, Y, Z, wc};
    return P;
}

/* x^3 + a x + b for a Montgomery-form x. */
mp_number *curve_rhs(weierstrass_curve *wc, const mp_number *x)
{
    montgomery_context *mc = wc->field.mc;
    mp_number *x2 = monty_mul(mc, x, x);
    mp_number *x2a = monty_add(mc, x2, wc->a);
    mp_number *x3ax = monty_mul(mc, x2a, x);
    mp_number *rhs = monty_add(mc, x3ax, wc->b);
    for (mp_number *t : {x2, x2a, x3ax})
        mp_free(t);
    return rhs;
}

} // namespace

weierstrass_curve *ecc_weierstrass_curve(const mp_number *p, const mp_number *a, const mp_number *b,
                                         const mp_number *nonsquare_mod_p)
{
    weierstrass_curve *wc = snew(weierstrass_curve);
    wc->field = ecc_field_new(p, nonsquare_mod_p);
    wc->a = monty_import(wc->field.mc, a);
    wc->b = monty_import(wc->field.mc, b);
    return wc;
}

weierstrass_point *ecc_weierstrass_point_new(weierstrass_curve *wc, const mp_number *x,
                                             const mp_number *y)
{
    montgomery_context *mc = wc->field.mc;
    return point_of(wc, monty_import(mc, x), monty_import(mc, y), mp_copy(monty_identity(mc)));
}

weierstrass_point *ecc_weierstrass_point_new_identity(weierstrass_curve *wc)
{
    size_t nw = wc->field.p->nw;
    return point_of(wc, mp_make_sized(nw), mp_make_sized(nw), mp_make_sized(nw));
}

weierstrass_point *ecc_weierstrass_point_new_from_x(weierstrass_curve *wc, const mp_number *x,
                                                    unsigned desired_y_parity)
{
    kx_assert(wc->field.sc);
    montgomery_context *mc = wc->field.mc;
    mp_number *X = monty_import(mc, x);
    mp_number *rhs = curve_rhs(wc, X);
    unsigned exists;
    mp_number *Y = ecc_field_sqrt_with_parity(&wc->field, rhs, desired_y_parity, &exists);
    mp_free(rhs);
    if (!exists) { // the one branch on a coordinate: whether the point exists at all
        mp_free(X);
        mp_free(Y);
        return nullptr;
    }
    return point_of(wc, X, Y, mp_copy(monty_identity(mc)));
}

void ecc_weierstrass_point_free(weierstrass_point *P)
{
    for (mp_number *t : {P->X, P->Y, P->Z})
        mp_free(t);
    smemclr(P, sizeof(*P));
    sfree(P);
}

unsigned ecc_weierstrass_point_valid(weierstrass_point *P)
{
    // Y^2 = X^3 + a X Z^4 + b Z^6, the affine equation multiplied through by Z^6.
    montgomery_context *mc = P->wc->field.mc;
    mp_number *lhs = monty_mul(mc, P->Y, P->Y);
    mp_number *z2 = monty_mul(mc, P->Z, P->Z);
    mp_number *z4 = monty_mul(mc, z2, z2);
    mp_number *z6 = monty_mul(mc, z4, z2);
    mp_number *x2 = monty_mul(mc, P->X, P->X);
    mp_number *x3 = monty_mul(mc, x2, P->X);
    mp_number *az4 = monty_mul(mc, P->wc->a, z4);
    mp_number *axz4 = monty_mul(mc, az4, P->X);
    mp_number *bz6 = monty_mul(mc, P->wc->b, z6);
    mp_number *sum = monty_add(mc, x3, axz4);
    mp_number *rhs = monty_add(mc, sum, bz6);
    unsigned valid = mp_cmp_eq(lhs, rhs);
    for (mp_number *t : {lhs, z2, z4, z6, x2, x3, az4, axz4, bz6, sum, rhs})
        mp_free(t);
    return valid;
}

unsigned ecc_weierstrass_is_identity(weierstrass_point *P) { return mp_eq_integer(P->Z, 0); }

void ecc_weierstrass_get_affine(weierstrass_point *P, mp_number **x, mp_number **y)
{
    montgomery_context *mc = P->wc->field.mc;
    // Z = 0 has no inverse; whatever comes out, Z stays 0 and the identity's zero X and Y stay 0.
    mp_number *zinv = monty_invert(mc, P->Z);
    mp_number *zinv2 = monty_mul(mc, zinv, zinv);
    mp_number *zinv3 = monty_mul(mc, zinv2, zinv);
    monty_mul_into(mc, P->X, P->X, zinv2);
    monty_mul_into(mc, P->Y, P->Y, zinv3);
    monty_mul_into(mc, P->Z, P->Z, zinv);
    for (mp_number *t : {zinv, zinv2, zinv3})
        mp_free(t);
    if (x)
        *x = monty_export(mc, P->X);
    if (y)
        *y = monty_export(mc, P->Y);
}
