/*
 * Writes the engine fuzz targets' seed corpora: for host_key, acceptable host keys of three
 * families with the cache text the engine's own key records give them, and authority keys with
 * match expressions; for terminal, child output of the sequence families the parser tells apart,
 * cut into chunks. Run by hand when an input form changes: engine_fuzz_seeds engine/fuzz/corpus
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

void seed(const std::string &target, const std::string &name, const std::string &bytes)
{
    std::filesystem::create_directories(root / target);
    std::ofstream(root / target / name, std::ios::binary) << bytes;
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

// A terminal input: the grid-size, option and window bytes, then `output` in chunks of `chunk`
// bytes, each after its length byte (the target reads a length byte n as n % 128 + 1).
std::string terminalInput(unsigned char size, unsigned char options, const std::string &output, size_t chunk,
                          unsigned char window = 0)
{
    std::string out{static_cast<char>(size), static_cast<char>(options), static_cast<char>(window)};
    for (size_t at = 0; at < output.size(); at += chunk) {
        const std::string piece = output.substr(at, chunk);
        out += static_cast<char>(piece.size() - 1);
        out += piece;
    }
    return out;
}

void terminalSeeds()
{
    // 80 columns on 10 rows; UTF-8 is the first line code page.
    const unsigned char size = 78 + 79, utf8 = 0;
    seed("terminal", "text",
         terminalInput(size, utf8,
                       "plain\r\nw\xe4\xb8\xad\xe6\x96\x87 e\xcc\x81\xcc\xa3 \xd8\xb9\xd8\xb1\xd8\xa8\xd9\x8a "
                       "\xf0\x9f\x98\x80\tend\x08\x07\r\n",
                       7));
    seed("terminal", "csi",
         terminalInput(size, utf8,
                       "\x1b[1;31;42mred\x1b[38;5;200;48;2;1;2;3m\x1b[0m\x1b[2J\x1b[5;10H\x1b[3;8r\x1b[2L"
                       "\x1b[3M\x1b[4@\x1b[2P\x1b[K\x1b[1J\x1b[?25l\x1b[?1049h\x1b[?7l\x1b[20X\x1b[3S\x1b[2T"
                       "\x1b[c\x1b[>c\x1b[6n\x1b[?6h\x1b[r\x1b[?1049l\x1b[4h\x1b[g\x1b[3g\x1b[?2004h",
                       11));
    seed("terminal", "esc",
         terminalInput(size, 0x10,
                       "\x1b" "7\x1b" "8\x1b#8\x1b#3top\r\n\x1b#4low\x1b#6\x1b(0lqk\x1b(B\x1b)0\x0e"
                       "x\x0f\x1bM\x1b" "D\x1b" "E\x1bH\x1b=\x1b>\x1b%@\x1b%G\x1b" "c",
                       5));
    seed("terminal", "strings",
         terminalInput(size, utf8,
                       "\x1b]0;title\x07\x1b]2;other\x1b\\\x1b]4;1;rgb:ff/00/00\x07\x1b]104\x07\x1b]P1ff0000"
                       "\x1bP1$r\x1b\\\x1b^private\x1b\\\x1b_app\x1b\\\x1bX\x1b\\\x9d" "0;c1\x9c",
                       9));
    // Window operations with remote resizing allowed (its low bit), and as a terminal starts.
    const std::string windowOperations = "\x1b[8;30;100t\x1b[4;300;400t\x1b[13t\x1b[14t\x1b[18t\x1b[21t\x1b[3;5;5t"
                                         "\x1b[1t\x1b[?3h\x1b[?3l\x1b[8;5;10t\x1b[30t\x1b[100$|\x1b[40*|\x1b[?3h\x1b" "c";
    seed("terminal", "window", terminalInput(size, 0x02, windowOperations, 16, 1));
    seed("terminal", "window-fixed", terminalInput(size, 0x02, windowOperations, 16));
    seed("terminal", "vt52",
         terminalInput(size, utf8,
                       "\x1b[?2l\x1b" "A\x1b" "B\x1bY%%\x1bJ\x1bK\x1b" "F\x1bG\x1bZ\x1b<\x1b[?1000h\x1b[?1006h",
                       3));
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
    seed("host_key", "rsa", input(0 << 1, rsa, cacheText(ssh_rsa, rsa)));
    seed("host_key", "ed25519", input(2 << 1, ed25519, cacheText(ssh_ecdsa_ed25519, ed25519)));
    seed("host_key", "nistp256", input(4 << 1, nistp256, cacheText(ssh_ecdsa_nistp256, nistp256)));
    seed("host_key", "authority", input(1, ed25519, "*.example || (web-* && port:8080)"));
    seed("host_key", "authority-rsa", input(1, rsa, "db-?.example"));
    terminalSeeds();
    return 0;
}
