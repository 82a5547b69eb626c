/*
 * Writes the route fuzz target's seed corpus (corpus/proxy_reply/): replies of each proxy as
 * servers give them, for the proxy, name and credential choices they answer. Run by hand when
 * the input form changes: route_fuzz_seeds helpers/route/fuzz/corpus
 */
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

std::filesystem::path folder;

// The target's choice byte: the proxy (0 HTTP, 1 SOCKS4, 2 SOCKS5), 4 when it resolves names,
// 8 with stored credentials, and the destination (IPv4, IPv6 or a name) in the high half.
constexpr unsigned char http = 0, socks4 = 1, socks5 = 2, remoteNames = 4, credentials = 8, byName = 2 << 4,
                        byIPv6 = 1 << 4;

void seed(const std::string &name, unsigned char choice, const std::string &first,
          const std::string &second = "")
{
    const std::string input = std::string{static_cast<char>(choice), static_cast<char>(first.size() >> 8),
                                          static_cast<char>(first.size() & 0xFF)} +
                              first + second;
    std::ofstream(folder / name, std::ios::binary) << input;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: route_fuzz_seeds CORPUS_ROOT\n");
        return 2;
    }
    folder = std::filesystem::path(argv[1]) / "proxy_reply";
    std::filesystem::create_directories(folder);
    seed("http", http, "HTTP/1.1 200 Connection established\r\nVia: 1.1 proxy\r\n\r\nSSH-2.0-server\r\n");
    seed("http-407", http | credentials | remoteNames | byName,
         "HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"corp\"\r\n\r\n",
         "HTTP/1.0 200 OK\r\n\r\n");
    seed("socks4", socks4, std::string("\x00\x5a\x00\x16\xc0\x00\x02\x07", 8) + "first bytes");
    seed("socks4a", socks4 | remoteNames | byName, std::string("\x00\x5b\x00\x00\x00\x00\x00\x00", 8));
    seed("socks5", socks5, std::string("\x05\x00\x05\x00\x00\x01\xc0\x00\x02\x07\x00\x16", 12));
    seed("socks5-password", socks5 | credentials | remoteNames | byName,
         std::string("\x05\x02\x01\x00\x05\x00\x00\x03\x0b", 9) + "db.example." + std::string("\x00\x16", 2));
    seed("socks5-ipv6", socks5 | byIPv6,
         std::string("\x05\x00\x05\x00\x00\x04", 6) + std::string(15, '\0') + std::string("\x01\x00\x16", 3));
    seed("socks5-refused", socks5, std::string("\x05\x00\x05\x05\x00\x01", 6));
    return 0;
}
