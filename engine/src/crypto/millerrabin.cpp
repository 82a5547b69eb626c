/*
 * Miller-Rabin rounds in fixed time: one left-to-right pass over every bit of p - 1 squares and
 * multiplies by mask, and notes by mask whether w^d = 1 or some w^(d 2^j) = -1 on the way. Bases
 * come from random.h (random_read) or the caller; arithmetic from montgomery.h.
 */
#include "crypto/millerrabin.h"

#include "base/memory.h"
#include "crypto/montgomery.h"
#include "crypto/random.h"

struct miller_rabin {
    mp_number *pm1;            // p - 1
    mp_number *lowbit;         // 2^s, the largest power of two dividing p - 1
    mp_number *two;
    montgomery_context *mc;
    mp_number *m_pm1;          // p - 1 in Montgomery form: the form of -1
};

namespace {

/* One round for a base w in Montgomery form. */
miller_rabin_result test_inner(miller_rabin *mr, const mp_number *w)
{
    montgomery_context *mc = mr->mc;
    mp_number *x = mp_copy(monty_identity(mc)), *xw = mp_make_sized(x->nw);
    unsigned seen = 0, passed = 0, minus_one = 0;
    // After bit i, x = w^floor((p-1)/2^i); bit 0 is never set, so the last x is w^((p-1)/2).
    for (size_t i = mp_max_bits(mr->pm1); i-- > 1;) {
        monty_mul_into(mc, x, x, x);
        monty_mul_into(mc, xw, x, w);
        mp_select_into(x, x, xw, mp_get_bit(mr->pm1, i));
        unsigned at_s = mp_get_bit(mr->lowbit, i);
        seen |= at_s;
        minus_one = mp_cmp_eq(x, mr->m_pm1);
        passed |= (at_s & mp_cmp_eq(x, monty_identity(mc))) | (seen & minus_one);
    }
    mp_free(x);
    mp_free(xw);
    return {passed, minus_one};
}

mp_number *random_base(miller_rabin *mr)
{
    return mp_random_in_range_fn(mr->two, mr->pm1, random_read);
}

} // namespace

miller_rabin *miller_rabin_new(const mp_number *p)
{
    ct_assert_clear(1 ^ mp_hs_integer(p, 2), "mp_hs_integer(p, 2)");
    ct_assert_clear(1 ^ mp_get_bit(p, 0), "mp_get_bit(p, 0) == 1");
    miller_rabin *mr = snew(miller_rabin);
    mr->pm1 = mp_copy(p);
    mp_sub_integer_into(mr->pm1, mr->pm1, 1);
    // The lowest set bit of p - 1, isolated as (p - 1) AND -(p - 1).
    mp_number *zero = mp_make_sized(1);
    mr->lowbit = mp_sub(zero, mr->pm1);
    mp_and_into(mr->lowbit, mr->lowbit, mr->pm1);
    mp_free(zero);
    mr->two = mp_from_integer(2);
    mr->mc = monty_new(p);
    mr->m_pm1 = monty_import(mr->mc, mr->pm1);
    return mr;
}

void miller_rabin_free(miller_rabin *mr)
{
    for (mp_number *x : {mr->pm1, mr->lowbit, mr->two, mr->m_pm1})
        mp_free(x);
    monty_free(mr->mc);
    smemclr(mr, sizeof(*mr));
    sfree(mr);
}

unsigned miller_rabin_test_random(miller_rabin *mr)
{
    // A uniform w in 2..p-2 read as a Montgomery form is uniform in the same set.
    mp_number *w = random_base(mr);
    unsigned passed = test_inner(mr, w).passed;
    mp_free(w);
    return passed;
}

miller_rabin_result miller_rabin_test(miller_rabin *mr, const mp_number *w)
{
    mp_number *mw = monty_import(mr->mc, w);
    miller_rabin_result r = test_inner(mr, mw);
    mp_free(mw);
    return r;
}

mp_number *miller_rabin_find_potential_primitive_root(miller_rabin *mr)
{
    while (true) {
        mp_number *w = random_base(mr);
        miller_rabin_result r = test_inner(mr, w);
        if (!r.passed) {
            mp_free(w);
            return nullptr;
        }
        if (r.potential_primitive_root) {
            mp_number *plain = monty_export(mr->mc, w);
            mp_free(w);
            return plain;
        }
        mp_free(w);
    }
}

unsigned miller_rabin_checks_needed(size_t bits)
{
    static const struct {
        size_t min_bits;
        unsigned rounds;
    } table[] = {
        {1300, 2}, {850, 3}, {650, 4}, {550, 5}, {450, 6}, {400, 7},
        {350, 8},  {300, 9}, {250, 12}, {200, 15}, {150, 18},
    };
    for (const auto &row : table)
        if (bits >= row.min_bits)
            return row.rounds;
    return 27;
}
