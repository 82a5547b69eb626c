/*
 * Twisted Edwards curves and their points in extended coordinates: construction from affine or
 * y-only input, the unified addition, a Montgomery ladder for scalar multiples and conversion back
 * to affine form. The EdDSA key code (ecc_keys.cpp) and the host-key validator use it.
 */
#include "crypto/ecc.h"

#include "base/memory.h"

namespace {

edwards_point *point_of(edwards_curve *ec, mp_number *X, mp_number *Y, mp_number *Z, mp_number *T)
{
    edwards_point *P = snew(edwards_point);
    *P = {X, Y, Z, T, ec};
    return P;
}

/* (x, y, 1, xy) from Montgomery-form affine coordinates, which it takes over. */
edwards_point *affine_point(edwards_curve *ec, mp_number *x, mp_number *y)
{
    montgomery_context *mc = ec->field.mc;
    return point_of(ec, x, y, mp_copy(monty_identity(mc)), monty_mul(mc, x, y));
}

edwards_point *copy_point(const edwards_point *P)
{
    return point_of(P->ec, mp_copy(P->X), mp_copy(P->Y), mp_copy(P->Z), mp_copy(P->T));
}

void cond_swap(edwards_point *P, edwards_point *Q, unsigned swap)
{
    mp_cond_swap(P->X, Q->X, swap);
    mp_cond_swap(P->Y, Q->Y, swap);
    mp_cond_swap(P->Z, Q->Z, swap);
    mp_cond_swap(P->T, Q->T, swap);
}

/* P = Q when `choose` is 1, by mask. */
void cond_copy(edwards_point *P, const edwards_point *Q, unsigned choose)
{
    mp_select_into(P->X, P->X, Q->X, choose);
    mp_select_into(P->Y, P->Y, Q->Y, choose);
    mp_select_into(P->Z, P->Z, Q->Z, choose);
    mp_select_into(P->T, P->T, Q->T, choose);
}

} // namespace

edwards_curve *ecc_edwards_curve(const mp_number *p, const mp_number *d, const mp_number *a,
                                 const mp_number *nonsquare_mod_p)
{
    edwards_curve *ec = snew(edwards_curve);
    ec->field = ecc_field_new(p, nonsquare_mod_p);
    ec->d = monty_import(ec->field.mc, d);
    ec->a = monty_import(ec->field.mc, a);
    return ec;
}

edwards_point *ecc_edwards_point_new(edwards_curve *ec, const mp_number *x, const mp_number *y)
{
    montgomery_context *mc = ec->field.mc;
    return affine_point(ec, monty_import(mc, x), monty_import(mc, y));
}

edwards_point *ecc_edwards_point_new_from_y(edwards_curve *ec, const mp_number *y,
                                            unsigned desired_x_parity)
{
    kx_assert(ec->field.sc);
    montgomery_context *mc = ec->field.mc;
    // From a x^2 + y^2 = 1 + d x^2 y^2: x^2 = (y^2 - 1) / (d y^2 - a).
    mp_number *Y = monty_import(mc, y);
    mp_number *y2 = monty_mul(mc, Y, Y);
    mp_number *num = monty_sub(mc, y2, monty_identity(mc));
    mp_number *dy2 = monty_mul(mc, ec->d, y2);
    mp_number *den = monty_sub(mc, dy2, ec->a);
    mp_number *den_inv = monty_invert(mc, den);
    mp_number *x2 = monty_mul(mc, num, den_inv);
    unsigned exists;
    mp_number *X = ecc_field_sqrt_with_parity(&ec->field, x2, desired_x_parity, &exists);
    for (mp_number *t : {y2, num, dy2, den, den_inv, x2})
        mp_free(t);
    if (!exists) { // the one branch on a coordinate: whether the point exists at all
        mp_free(X);
        mp_free(Y);
        return nullptr;
    }
    return affine_point(ec, X, Y);
}

void ecc_edwards_point_free(edwards_point *P)
{
    for (mp_number *t : {P->X, P->Y, P->Z, P->T})
        mp_free(t);
    smemclr(P, sizeof(*P));
    sfree(P);
}

edwards_point *ecc_edwards_add(edwards_point *P, edwards_point *Q)
{
    edwards_curve *ec = P->ec;
    kx_assert(Q->ec == ec);
    montgomery_context *mc = ec->field.mc;
    // The unified formula: complete on these curves, so doubling and the identity need no case.
    mp_number *A = monty_mul(mc, P->X, Q->X);
    mp_number *B = monty_mul(mc, P->Y, Q->Y);
    mp_number *TT = monty_mul(mc, P->T, Q->T);
    mp_number *C = monty_mul(mc, ec->d, TT);
    mp_number *D = monty_mul(mc, P->Z, Q->Z);
    mp_number *sum_p = monty_add(mc, P->X, P->Y);
    mp_number *sum_q = monty_add(mc, Q->X, Q->Y);
    mp_number *cross = monty_mul(mc, sum_p, sum_q);
    mp_number *cross_a = monty_sub(mc, cross, A);
    mp_number *E = monty_sub(mc, cross_a, B);
    mp_number *F = monty_sub(mc, D, C);
    mp_number *G = monty_add(mc, D, C);
    mp_number *aA = monty_mul(mc, ec->a, A);
    mp_number *H = monty_sub(mc, B, aA);
    edwards_point *R = point_of(ec, monty_mul(mc, E, F), monty_mul(mc, G, H), monty_mul(mc, F, G),
                                monty_mul(mc, E, H));
    for (mp_number *t : {A, B, TT, C, D, sum_p, sum_q, cross, cross_a, E, F, G, aA, H})
        mp_free(t);
    return R;
}

edwards_point *ecc_edwards_multiply(edwards_point *P, const mp_number *n)
{
    // Invariant R1 = R0 + P. Until the first set bit the pair is held at (P, 2P), which is
    // where the leading 1 of n puts it, so the same steps run for every n of this width.
    edwards_point *two_p = ecc_edwards_add(P, P);
    edwards_point *r0 = copy_point(P), *r1 = copy_point(two_p);
    unsigned leading = 1;
    for (size_t i = mp_max_bits(n); i-- > 0;) {
        unsigned bit = mp_get_bit(n, i);
        edwards_point *sum = ecc_edwards_add(r0, r1);
        cond_swap(r0, r1, bit);
        edwards_point *dbl = ecc_edwards_add(r0, r0);
        cond_swap(dbl, sum, bit);
        cond_copy(dbl, P, leading);
        cond_copy(sum, two_p, leading);
        leading &= bit ^ 1;
        ecc_edwards_point_free(r0);
        ecc_edwards_point_free(r1);
        r0 = dbl;
        r1 = sum;
    }
    ecc_edwards_point_free(r1);
    ecc_edwards_point_free(two_p);
    return r0;
}

void ecc_edwards_get_affine(edwards_point *P, mp_number **x, mp_number **y)
{
    montgomery_context *mc = P->ec->field.mc;
    mp_number *zinv = monty_invert(mc, P->Z);
    monty_mul_into(mc, P->X, P->X, zinv);
    monty_mul_into(mc, P->Y, P->Y, zinv);
    monty_mul_into(mc, P->Z, P->Z, zinv);
    monty_mul_into(mc, P->T, P->X, P->Y);
    mp_free(zinv);
    if (x)
        *x = monty_export(mc, P->X);
    if (y)
        *y = monty_export(mc, P->Y);
}
