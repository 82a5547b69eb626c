/*
 * Cost of one kx_validate_host_key call at the bounds of its work: the largest RSA modulus
 * (16384 bits), a DSA key with a 2048-bit p (two exponentiations and 64 Miller-Rabin rounds), and
 * the curve keys with their point checks (the Ed448 order ladder is the longest of those).
 */
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "base/memory.h"
#include "base/strbuf.h"
#include "crypto/mpint_wire.h"
#include "dsa2048_key.h"
#include "tidewell/kx.h"

namespace {

struct HostKey {
    std::string keytype;
    std::vector<unsigned char> blob;
    std::string cache;
};

std::vector<unsigned char> fromHex(const char *hex)
{
    std::vector<unsigned char> out;
    for (const char *p = hex; p[0] && p[1]; p += 2)
        out.push_back(static_cast<unsigned char>(std::stoi(std::string(p, 2), nullptr, 16)));
    return out;
}

/* An RSA key with a random odd modulus of exactly `bits` bits; the validator does not factor. */
HostKey rsaKey(size_t bits)
{
    std::mt19937_64 rng(11);
    mp_number *n = mp_new(bits), *e = mp_from_integer(65537);
    for (size_t i = 0; i < n->nw; i++)
        n->w[i] = rng();
    mp_reduce_mod_2to(n, bits);
    mp_set_bit(n, bits - 1, 1);
    mp_set_bit(n, 0, 1);
    strbuf *sb = strbuf_new();
    put_stringz(sb, "ssh-rsa");
    put_mp_ssh2(sb, e);
    put_mp_ssh2(sb, n);
    char *he = mp_get_hex(e), *hn = mp_get_hex(n);
    HostKey key{"rsa2", {sb->bytes, sb->bytes + sb->len}, std::string("0x") + he + ",0x" + hn};
    sfree(he);
    sfree(hn);
    strbuf_free(sb);
    mp_free(n);
    mp_free(e);
    return key;
}

void run(benchmark::State &state, const HostKey &key)
{
    for (auto _ : state) {
        int ok = kx_validate_host_key(key.keytype.c_str(), key.blob.data(), key.blob.size(),
                                      key.cache.c_str());
        if (!ok)
            state.SkipWithError("the key was refused");
        benchmark::DoNotOptimize(ok);
    }
}

void BM_ValidateRsa16384(benchmark::State &state) { run(state, rsaKey(16384)); }
BENCHMARK(BM_ValidateRsa16384)->Unit(benchmark::kMillisecond);

void BM_ValidateDsa2048(benchmark::State &state)
{
    run(state, {"dss", fromHex(kDsa2048BlobHex), kDsa2048CacheText});
}
BENCHMARK(BM_ValidateDsa2048)->Unit(benchmark::kMillisecond);

// The edwards448 base point as a key.
void BM_ValidateEd448(benchmark::State &state)
{
    const char *point = "14fa30f25b790898adc8d74e2c13bdfdc4397ce61cffd33ad7c2a0051e9c78874098a36"
                        "c7373ea4b62c7c9563720768824bcb66e71463f6900";
    std::vector<unsigned char> blob = {0,   0,   0,   9,   's', 's', 'h', '-', 'e',
                                       'd', '4', '4', '8', 0,   0,   0,   57};
    std::vector<unsigned char> p = fromHex(point);
    blob.insert(blob.end(), p.begin(), p.end());
    run(state, {"ssh-ed448", blob,
                "0x4f1970c66bed0ded221d15a622bf36da9e146570470f1767ea6de324a3d3a46412ae1af72ab66511"
                "433b80e18b00938e2626a82bc70cc05e,0x693f46716eb6bc248876203756c9c7624bea73736ca3984"
                "087789c1e05a0c2d73ad3ff1ce67c39c4fdbd132c4ed7c8ad9808795bf230fa14"});
}
BENCHMARK(BM_ValidateEd448)->Unit(benchmark::kMillisecond);

} // namespace
