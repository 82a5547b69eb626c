/*
 * Montgomery contexts: values held as x*R mod m with R = 2^(64*nw), multiplied with one
 * reduction each, so chains of products modulo one odd number pay for the set-up once. Powers use
 * fixed 5-bit windows and full table scans. Built on mpint.h and modarith.h.
 */
#include "crypto/montgomery.h"

#include "base/memory.h"
#include "crypto/modarith.h"

struct montgomery_context {
    size_t rw; // words of a reduced value
    size_t pw; // words of an unreduced product, plus one
    mp_number *m;
    mp_number *minus_minv_mod_r;
    mp_number *r_mod_m, *r2_mod_m, *r3_mod_m;
    // product (pw), k (rw), k*m (2rw), then multiplication scratch; cleared after each use
    mp_number *scratch;
};

namespace {

constexpr unsigned kWindowBits = 5;
constexpr size_t kTableSize = 1u << kWindowBits;

mp_number view(const mp_number *x, size_t offset, size_t len)
{
    return mp_number{len, x->w + offset};
}

struct ScratchParts {
    mp_number product, k, km, mul;
};

ScratchParts parts(const montgomery_context *mc)
{
    size_t rw = mc->rw, pw = mc->pw;
    size_t used = pw + 3 * rw;
    return {view(mc->scratch, 0, pw), view(mc->scratch, pw, rw), view(mc->scratch, pw + rw, 2 * rw),
            view(mc->scratch, used, mc->scratch->nw - used)};
}

/*
 * r = t / R mod m for the t in the product part of the scratch (t < m*R): add the multiple of m
 * that clears t's low words, keep the high words, subtract m once by mask.
 */
void reduce_into(montgomery_context *mc, mp_number *r)
{
    ScratchParts s = parts(mc);
    mp_number low = view(&s.product, 0, mc->rw);
    mp_mul_into_scratch(&s.k, &low, mc->minus_minv_mod_r, &s.mul);
    mp_mul_into_scratch(&s.km, &s.k, mc->m, &s.mul);
    mp_add_into(&s.product, &s.product, &s.km);
    mp_number v = view(&s.product, mc->rw, mc->rw + 1);
    mp_cond_sub_into(&v, &v, mc->m, mp_cmp_hs(&v, mc->m));
    mp_copy_into(r, &v);
    mp_clear(mc->scratch);
}

} // namespace

montgomery_context *monty_new(const mp_number *m)
{
    ct_assert_clear(~m->w[0] & 1, "m->w[0] & 1");
    montgomery_context *mc = snew(montgomery_context);
    mc->rw = m->nw;
    mc->pw = 2 * m->nw + 1;
    mc->m = mp_copy(m);

    mc->minus_minv_mod_r = mp_invert_mod_2to(m, BIGNUM_INT_BITS * mc->rw);
    mp_number *zero = mp_make_sized(1);
    mp_sub_into(mc->minus_minv_mod_r, zero, mc->minus_minv_mod_r);
    mp_free(zero);

    mp_number *r = mp_make_sized(mc->rw + 1);
    r->w[mc->rw] = 1;
    mc->r_mod_m = mp_mod(r, m);
    mp_free(r);
    mc->r2_mod_m = mp_modmul(mc->r_mod_m, mc->r_mod_m, m);
    mc->r3_mod_m = mp_modmul(mc->r_mod_m, mc->r2_mod_m, m);

    mc->scratch = mp_make_sized(mc->pw + 3 * mc->rw + mp_mul_scratch_words(mc->rw));
    return mc;
}

void monty_free(montgomery_context *mc)
{
    for (mp_number *x : {mc->m, mc->minus_minv_mod_r, mc->r_mod_m, mc->r2_mod_m, mc->r3_mod_m,
                         mc->scratch})
        mp_free(x);
    smemclr(mc, sizeof(*mc));
    sfree(mc);
}

const mp_number *monty_modulus(const montgomery_context *mc) { return mc->m; }

const mp_number *monty_identity(const montgomery_context *mc) { return mc->r_mod_m; }

void monty_mul_into(montgomery_context *mc, mp_number *r, const mp_number *x, const mp_number *y)
{
    kx_assert(x->nw <= mc->rw);
    kx_assert(y->nw <= mc->rw);
    ScratchParts s = parts(mc);
    mp_number product = view(&s.product, 0, 2 * mc->rw);
    mp_mul_into_scratch(&product, x, y, &s.mul);
    reduce_into(mc, r);
}

mp_number *monty_mul(montgomery_context *mc, const mp_number *x, const mp_number *y)
{
    mp_number *r = mp_make_sized(mc->rw);
    monty_mul_into(mc, r, x, y);
    return r;
}

void monty_import_into(montgomery_context *mc, mp_number *r, const mp_number *x)
{
    mp_number *reduced = mp_mod(x, mc->m);
    monty_mul_into(mc, r, reduced, mc->r2_mod_m);
    mp_free(reduced);
}

mp_number *monty_import(montgomery_context *mc, const mp_number *x)
{
    mp_number *r = mp_make_sized(mc->rw);
    monty_import_into(mc, r, x);
    return r;
}

void monty_export_into(montgomery_context *mc, mp_number *r, const mp_number *x)
{
    kx_assert(x->nw <= 2 * mc->rw);
    ScratchParts s = parts(mc);
    mp_copy_into(&s.product, x);
    reduce_into(mc, r);
}

mp_number *monty_export(montgomery_context *mc, const mp_number *x)
{
    mp_number *r = mp_make_sized(mc->rw);
    monty_export_into(mc, r, x);
    return r;
}

mp_number *monty_add(montgomery_context *mc, const mp_number *x, const mp_number *y)
{
    mp_number *sum = mp_make_sized(mc->rw + 1);
    mp_add_into(sum, x, y);
    mp_cond_sub_into(sum, sum, mc->m, mp_cmp_hs(sum, mc->m));
    mp_number *r = mp_make_sized(mc->rw);
    mp_copy_into(r, sum);
    mp_free(sum);
    return r;
}

mp_number *monty_sub(montgomery_context *mc, const mp_number *x, const mp_number *y)
{
    mp_number *diff = mp_make_sized(mc->rw + 1);
    mp_sub_into(diff, x, y);
    mp_cond_add_into(diff, diff, mc->m, static_cast<unsigned>(diff->w[mc->rw] & 1));
    mp_number *r = mp_make_sized(mc->rw);
    mp_copy_into(r, diff);
    mp_free(diff);
    return r;
}

mp_number *monty_pow(montgomery_context *mc, const mp_number *base, const mp_number *exponent)
{
    mp_number *table[kTableSize];
    table[0] = mp_copy(mc->r_mod_m);
    for (size_t i = 1; i < kTableSize; i++)
        table[i] = monty_mul(mc, table[i - 1], base);

    mp_number *result = mp_make_sized(mc->rw), *entry = mp_make_sized(mc->rw);
    size_t windows = (mp_max_bits(exponent) + kWindowBits - 1) / kWindowBits;
    for (size_t win = windows; win-- > 0;) {
        BignumInt index = 0;
        for (unsigned b = 0; b < kWindowBits; b++)
            index |= static_cast<BignumInt>(mp_get_bit(exponent, kWindowBits * win + b)) << b;
        // Read every entry and keep the wanted one, so the access pattern is the same for all.
        for (size_t i = 0; i < kTableSize; i++)
            mp_select_into(entry, entry, table[i], static_cast<unsigned>(ct_eq(index, i)));
        if (win + 1 == windows) {
            mp_copy_into(result, entry);
        } else {
            for (unsigned b = 0; b < kWindowBits; b++)
                monty_mul_into(mc, result, result, result);
            monty_mul_into(mc, result, result, entry);
        }
    }
    for (mp_number *t : table)
        mp_free(t);
    mp_free(entry);
    return result;
}

mp_number *monty_invert(montgomery_context *mc, const mp_number *x)
{
    // The plain inverse of xR is x^-1 R^-1; one product with R^3 makes it x^-1 R.
    mp_number *plain = mp_invert(x, mc->m);
    mp_number *r = monty_mul(mc, plain, mc->r3_mod_m);
    mp_free(plain);
    return r;
}

mp_number *mp_modpow(const mp_number *base, const mp_number *exponent, const mp_number *modulus)
{
    kx_assert(modulus->nw > 0);
    ct_assert_clear(~modulus->w[0] & 1, "modulus->w[0] & 1");
    montgomery_context *mc = monty_new(modulus);
    mp_number *b = monty_import(mc, base);
    mp_number *p = monty_pow(mc, b, exponent);
    mp_number *r = monty_export(mc, p);
    mp_free(b);
    mp_free(p);
    monty_free(mc);
    return r;
}
