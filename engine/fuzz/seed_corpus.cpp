/*
 * Writes the engine fuzz target's seed corpus (corpus/host_key/): acceptable host keys of three
 * families with the cache text the engine's own key records give them, and authority keys with
 * match expressions. Run by hand when the input form changes: engine_fuzz_seeds engine/fuzz/corpus
 */
#include "base/memory.h"
#include "crypto/ecc_keys.h"
#include "crypto/rsa.h"
#include "crypto/ssh_key.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {

std::filesystem::path root;

void seed(const std::string &name, const std::string &bytes)
{
    std::filesystem::create_directories(root / "host_key");
    std::ofstream(root / "host_key" / name, std::ios::binary) << bytes;
}

std::string wireString(const std::string &bytes)
{
    std::string out;
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>(bytes.size() >> shift);
    return out + bytes;
}

std::string fromHex(const std::string &hex)
{
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

// The first byte, then the blob's length and the blob, then the text.
std::string input(unsigned char first, const std::string &blob, const std::string &text)
{
    return std::string{static_cast<char>(first), static_cast<char>(blob.size() >> 8), static_cast<char>(blob.size())} +
           blob + text;
}

std::string cacheText(const ssh_key_algorithm &alg, const std::string &blob)
{
    key_handle *key = ssh_key_new_pub(&alg, make_ptrlen(blob.data(), blob.size()));
    char *text = key ? ssh_key_cache_str(key) : nullptr;
    std::string out = text ? text : "";
    sfree(text);
    if (key)
        ssh_key_free(key);
    return out;
}

// A random odd 2048-bit modulus: the validator checks its form, not its factors.
std::string rsaBlob()
{
    std::mt19937 rng(7);
    std::string modulus(257, '\0');
    for (size_t i = 1; i < modulus.size(); i++)
        modulus[i] = static_cast<char>(rng());
    modulus[1] = static_cast<char>(modulus[1] | 0x80);
    modulus.back() = static_cast<char>(modulus.back() | 1);
    return wireString("ssh-rsa") + wireString(fromHex("010001")) + wireString(modulus);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: engine_fuzz_seeds CORPUS_ROOT\n");
        return 2;
    }
    root = argv[1];
    // Indexes into the target's cache key types, shifted past the validator bit.
    const std::string ed25519 =
        wireString("ssh-ed25519") + wireString(fromHex("5866666666666666666666666666666666666666666666666666666666666666"));
    const std::string nistp256 =
        wireString("ecdsa-sha2-nistp256") + wireString("nistp256") +
        wireString(fromHex("046b17d1f2e12c4247f8bce6e563a440f277037d812deb33a0f4a13945d898c296"
                           "4fe342e2fe1a7f9b8ee7eb4a7c0f9e162bce33576b315ececbb6406837bf51f5"));
    const std::string rsa = rsaBlob();
    seed("rsa", input(0 << 1, rsa, cacheText(ssh_rsa, rsa)));
    seed("ed25519", input(2 << 1, ed25519, cacheText(ssh_ecdsa_ed25519, ed25519)));
    seed("nistp256", input(4 << 1, nistp256, cacheText(ssh_ecdsa_nistp256, nistp256)));
    seed("authority", input(1, ed25519, "*.example || (web-* && port:8080)"));
    seed("authority-rsa", input(1, rsa, "db-?.example"));
    return 0;
}
