/*
 * Constant-time check of the multiprecision and curve arithmetic, run under valgrind's memcheck:
 * every secret operand is marked undefined, so any branch or memory index that depends on it is
 * reported as a use of an uninitialised value (the run fails). Only ct_assert_clear and the
 * point-exists test of decompression are allowed (ct.supp). Given "--leak", it runs a
 * deliberately leaky function instead, to show that the harness catches one.
 */
#include <valgrind/memcheck.h>

#include <cstdio>
#include <cstring>
#include <random>

#include "base/memory.h"
#include "crypto/ecc_curves.h"
#include "crypto/millerrabin.h"
#include "crypto/modarith.h"
#include "crypto/modsqrt.h"
#include "crypto/montgomery.h"
#include "crypto/mpint.h"

namespace {

std::mt19937_64 rng(1);

void secret(const mp_number *x) { VALGRIND_MAKE_MEM_UNDEFINED(x->w, x->nw * sizeof(BignumInt)); }

/* Results are secret too; they are declassified only so that freeing them is not reported. */
void done(mp_number *x)
{
    VALGRIND_MAKE_MEM_DEFINED(x->w, x->nw * sizeof(BignumInt));
    mp_free(x);
}

mp_number *randomSecret(size_t nw, bool odd = false)
{
    mp_number *x = mp_make_sized(nw);
    for (size_t i = 0; i < nw; i++)
        x->w[i] = rng();
    x->w[nw - 1] |= uint64_t{1} << 63;
    if (odd)
        x->w[0] |= 1;
    secret(x);
    return x;
}

template <typename T>
T declassify(T v)
{
    VALGRIND_MAKE_MEM_DEFINED(&v, sizeof v);
    return v;
}

void checkIntegerOperations(size_t nw)
{
    mp_number *a = randomSecret(nw), *b = randomSecret(nw + 3), *r = mp_make_sized(2 * nw + 3);
    mp_add_into(r, a, b);
    mp_sub_into(r, a, b);
    mp_mul_into(r, a, b);
    mp_cond_add_into(r, a, b, declassify(0u) | static_cast<unsigned>(a->w[0]));
    mp_select_into(r, a, b, static_cast<unsigned>(b->w[1]));
    mp_min_into(r, a, b);
    mp_max_into(r, a, b);
    mp_mul_integer_into(r, a, 0xFFFF);
    declassify(mp_cmp_hs(a, b) + mp_cmp_eq(a, b) + mp_eq_integer(a, 5) + mp_get_nbits(b));
    mp_number *c = mp_copy(b);
    mp_cond_swap(b, c, static_cast<unsigned>(a->w[0]));
    mp_cond_clear(c, static_cast<unsigned>(a->w[0] >> 1));
    size_t shift = static_cast<size_t>(a->w[0] % (64 * nw + 70)); // a secret shift count
    mp_lshift_safe_into(r, b, shift);
    mp_rshift_safe_into(r, b, shift);
    char *hex = mp_get_hex(a), *dec = mp_get_decimal(a);
    VALGRIND_MAKE_MEM_DEFINED(hex, 16 * nw + 1);
    VALGRIND_MAKE_MEM_DEFINED(dec, 20 * nw + 2);
    sfree(hex);
    sfree(dec);
    for (mp_number *x : {a, b, c, r})
        done(x);
}

void checkDivisionAndGcd(size_t nw, size_t dw)
{
    mp_number *n = randomSecret(nw), *d = randomSecret(dw), *m = randomSecret(dw, true);
    mp_number *q = mp_make_sized(nw), *rem = mp_make_sized(dw);
    mp_divmod_into(n, d, q, rem);
    done(mp_modmul(n, d, m));
    done(mp_modadd(n, d, m));
    done(mp_modsub(d, n, m));
    declassify(mp_mod_known_integer(n, 65521));
    done(mp_invert_mod_2to(m, 64 * dw - 3));
    done(mp_invert(n, m));
    mp_number *g = mp_make_sized(nw), *A = mp_make_sized(nw), *B = mp_make_sized(nw);
    mp_gcd_into(n, d, g, A, B);
    declassify(mp_coprime(n, m));
    mp_number *root_rem = mp_make_sized(nw);
    done(mp_nthroot(n, 3, root_rem));
    for (mp_number *x : {n, d, m, q, rem, g, A, B, root_rem})
        done(x);
}

void checkMontgomery(size_t nw)
{
    mp_number *m = randomSecret(nw, true);
    montgomery_context *mc = monty_new(m);
    mp_number *x = randomSecret(nw), *y = randomSecret(nw), *e = randomSecret(nw);
    mp_number *mx = monty_import(mc, x), *my = monty_import(mc, y);
    done(monty_mul(mc, mx, my));
    done(monty_add(mc, mx, my));
    done(monty_sub(mc, mx, my));
    done(monty_pow(mc, mx, e));
    done(monty_invert(mc, mx));
    done(monty_export(mc, mx));
    done(mp_modpow(x, e, m));
    for (mp_number *v : {m, x, y, e, mx, my})
        done(v);
    monty_free(mc);
}

void checkSquareRoot()
{
    // The prime is public (its factor of two in p - 1 sets the loop); the operand is secret.
    mp_number *p = mp_from_hex("ffffffffffffffffffffffffffffffff000000000000000000000001");
    mp_number *z = mp_from_integer(11);
    modsqrt_state *sc = modsqrt_new(p, z);
    mp_number *x = randomSecret(p->nw);
    unsigned success;
    done(mp_modsqrt(sc, x, &success));
    declassify(success);
    modsqrt_free(sc);
    for (mp_number *v : {p, z, x})
        done(v);
}

void checkMillerRabin()
{
    // Candidate primes can be secret (they become RSA factors), and so can the base.
    mp_number *p = randomSecret(16, true), *w = randomSecret(16);
    miller_rabin *mr = miller_rabin_new(p);
    miller_rabin_result r = miller_rabin_test(mr, w);
    declassify(r);
    declassify(miller_rabin_test_random(mr));
    miller_rabin_free(mr);
    done(p);
    done(w);
}

template <typename Point>
void done(Point *P, void (*free_point)(Point *))
{
    for (mp_number *c : {P->X, P->Y, P->Z})
        VALGRIND_MAKE_MEM_DEFINED(c->w, c->nw * sizeof(BignumInt));
    if constexpr (requires { P->T; })
        VALGRIND_MAKE_MEM_DEFINED(P->T->w, P->T->nw * sizeof(BignumInt));
    free_point(P);
}

/* A secret multiple of a generator, from a secret scalar. */
void checkEdwards(ec_curve_def *def)
{
    mp_number *k = randomSecret(def->e.G_order->nw);
    edwards_point *P = ecc_edwards_multiply(def->e.G, k);
    edwards_point *Q = ecc_edwards_add(P, def->e.G);
    mp_number *x, *y;
    ecc_edwards_get_affine(Q, &x, &y);
    // Q is on the curve, so its y always has a point.
    edwards_point *R = ecc_edwards_point_new_from_y(def->e.ec, y, static_cast<unsigned>(x->w[0]));
    edwards_point *S = ecc_edwards_multiply(R, def->e.G_order);
    for (mp_number *v : {k, x, y})
        done(v);
    for (edwards_point *v : {P, Q, R, S})
        done(v, ecc_edwards_point_free);
}

void checkWeierstrass(ec_curve_def *def)
{
    mp_number *x = randomSecret(def->p->nw), *y = randomSecret(def->p->nw);
    weierstrass_point *P = ecc_weierstrass_point_new(def->w.wc, x, y);
    declassify(ecc_weierstrass_point_valid(P) + ecc_weierstrass_is_identity(P));
    mp_number *ax, *ay;
    ecc_weierstrass_get_affine(P, &ax, &ay);
    unsigned parity = static_cast<unsigned>(y->w[0]);
    weierstrass_point *Q = ecc_weierstrass_point_new_from_x(def->w.wc, x, parity);
    if (declassify(Q != nullptr))
        done(Q, ecc_weierstrass_point_free);
    for (mp_number *v : {x, y, ax, ay})
        done(v);
    done(P, ecc_weierstrass_point_free);
}

/* Indexes memory by its operand: the harness must report this. */
__attribute__((noinline)) unsigned leakyLookup(const mp_number *x)
{
    static const unsigned char table[256] = {1};
    return table[x->w[0] & 0xFF];
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && strcmp(argv[1], "--leak") == 0) {
        mp_number *x = randomSecret(2);
        unsigned v = declassify(leakyLookup(x));
        done(x);
        return static_cast<int>(v & 0); // the verdict is valgrind's
    }
    for (size_t nw : {1u, 4u, 24u, 40u})
        checkIntegerOperations(nw);
    for (auto [nw, dw] : {std::pair<size_t, size_t>{1, 1}, {4, 2}, {9, 9}, {40, 30}})
        checkDivisionAndGcd(nw, dw);
    for (size_t nw : {1u, 5u, 32u})
        checkMontgomery(nw);
    checkSquareRoot();
    checkMillerRabin();
    for (ec_curve_def *def : {ec_ed25519(), ec_ed448()})
        checkEdwards(def);
    for (ec_curve_def *def : {ec_p256(), ec_p521()})
        checkWeierstrass(def);
    puts("constant-time check done");
    return 0;
}
