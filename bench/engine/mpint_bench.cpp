/*
 * Multiprecision arithmetic costs at key sizes: products (Karatsuba), reduction of a 16384-bit
 * modulus' products, modular powers at 2048 bits, Montgomery set-up, inversion and Miller-Rabin
 * rounds. Operands come from a fixed seed so runs compare.
 */
#include <benchmark/benchmark.h>

#include <random>

#include "crypto/millerrabin.h"
#include "crypto/modarith.h"
#include "crypto/montgomery.h"
#include "crypto/mpint.h"

namespace {

/* A value of exactly `bits` bits (top bit set, and odd when asked) from a fixed seed. */
mp_number *operand(size_t bits, bool odd, uint64_t seed)
{
    std::mt19937_64 rng(seed);
    mp_number *x = mp_new(bits);
    for (size_t i = 0; i < x->nw; i++)
        x->w[i] = rng();
    mp_reduce_mod_2to(x, bits);
    mp_set_bit(x, bits - 1, 1);
    if (odd)
        mp_set_bit(x, 0, 1);
    return x;
}

void BM_Mul(benchmark::State &state)
{
    size_t bits = static_cast<size_t>(state.range(0));
    mp_number *a = operand(bits, false, 1), *b = operand(bits, false, 2);
    mp_number *r = mp_new(2 * bits);
    for (auto _ : state)
        mp_mul_into(r, a, b);
    for (mp_number *x : {a, b, r})
        mp_free(x);
}
BENCHMARK(BM_Mul)->Arg(1024)->Arg(2048)->Arg(4096)->Arg(16384);

/* A product of two numbers below a 16384-bit modulus, reduced: the division's largest case. */
void BM_Mod16384(benchmark::State &state)
{
    mp_number *m = operand(16384, true, 3), *a = operand(16383, false, 4), *b = operand(16383, false, 5);
    mp_number *product = mp_mul(a, b);
    for (auto _ : state) {
        mp_number *r = mp_mod(product, m);
        benchmark::DoNotOptimize(r->w[0]);
        mp_free(r);
    }
    for (mp_number *x : {m, a, b, product})
        mp_free(x);
}
BENCHMARK(BM_Mod16384)->Unit(benchmark::kMillisecond);

void BM_MontyNew(benchmark::State &state)
{
    mp_number *m = operand(static_cast<size_t>(state.range(0)), true, 6);
    for (auto _ : state)
        monty_free(monty_new(m));
    mp_free(m);
}
BENCHMARK(BM_MontyNew)->Arg(2048)->Arg(16384)->Unit(benchmark::kMillisecond);

void BM_ModPow(benchmark::State &state)
{
    size_t bits = static_cast<size_t>(state.range(0));
    mp_number *m = operand(bits, true, 7), *base = operand(bits - 1, false, 8);
    mp_number *e = operand(bits, false, 9);
    for (auto _ : state) {
        mp_number *r = mp_modpow(base, e, m);
        benchmark::DoNotOptimize(r->w[0]);
        mp_free(r);
    }
    for (mp_number *x : {m, base, e})
        mp_free(x);
}
BENCHMARK(BM_ModPow)->Arg(1024)->Arg(2048)->Arg(4096)->Unit(benchmark::kMillisecond);

void BM_Invert(benchmark::State &state)
{
    size_t bits = static_cast<size_t>(state.range(0));
    mp_number *m = operand(bits, true, 10), *x = operand(bits - 1, false, 11);
    for (auto _ : state) {
        mp_number *r = mp_invert(x, m);
        benchmark::DoNotOptimize(r->w[0]);
        mp_free(r);
    }
    mp_free(m);
    mp_free(x);
}
BENCHMARK(BM_Invert)->Arg(256)->Arg(521)->Arg(2048)->Unit(benchmark::kMillisecond);

void BM_MillerRabinRound(benchmark::State &state)
{
    mp_number *p = operand(static_cast<size_t>(state.range(0)), true, 12);
    miller_rabin *mr = miller_rabin_new(p);
    for (auto _ : state)
        benchmark::DoNotOptimize(miller_rabin_test_random(mr));
    miller_rabin_free(mr);
    mp_free(p);
}
BENCHMARK(BM_MillerRabinRound)->Arg(1024)->Arg(2048)->Unit(benchmark::kMillisecond);

} // namespace
