/*
 * Writes the trelk fuzz target's seed corpus (corpus/telnet/): server streams that negotiate
 * each option the backend knows and some it refuses, ask for every subnegotiation answer and
 * carry data with doubled IACs and bare carriage returns. Run by hand when the input form
 * changes: trelk_fuzz_seeds helpers/trelk/fuzz/corpus
 */
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>

namespace {

std::filesystem::path folder;

constexpr int IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251, SB = 250, GA = 249, NOP = 241,
              SE = 240;
constexpr int ECHO_OPT = 1, SGA = 3, TTYPE = 24, NAWS = 31, TSPEED = 32, OLD_ENVIRON = 36, NEW_ENVIRON = 39;
constexpr int SEND = 1;

std::string bytes(std::initializer_list<int> values)
{
    std::string out;
    for (int value : values)
        out += static_cast<char>(value);
    return out;
}

// The target's choice byte: 1 passive, 2 the RFC environment reading, 4 a user name, 8 variables.
void seed(const std::string &name, unsigned char choice, const std::string &stream)
{
    std::ofstream(folder / name, std::ios::binary) << static_cast<char>(choice) + stream;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: trelk_fuzz_seeds CORPUS_ROOT\n");
        return 2;
    }
    folder = std::filesystem::path(argv[1]) / "telnet";
    std::filesystem::create_directories(folder);
    seed("negotiation", 0,
         bytes({IAC, WILL, ECHO_OPT, IAC,  WILL, SGA,         IAC, DO, NAWS,        IAC,  DO,  TTYPE,
                IAC, DO,   TSPEED,   IAC,  DO,   NEW_ENVIRON, IAC, SB, TTYPE,       SEND, IAC, SE,
                IAC, SB,   TSPEED,   SEND, IAC,  SE,          IAC, SB, NEW_ENVIRON, SEND, IAC, SE}) +
             "login: " + bytes({IAC, IAC, '\r', 0,   IAC,  WONT, ECHO_OPT, IAC, DONT, NAWS,
                                IAC, DO,  99,   IAC, WILL, 99,   IAC,      NOP, IAC,  GA}));
    seed("passive-environment", 1 | 4 | 8,
         bytes({IAC, DO, OLD_ENVIRON, IAC, SB, OLD_ENVIRON, SEND, 0}) + "USER" +
             bytes({IAC, SE, IAC, DO, NEW_ENVIRON, IAC, SB, NEW_ENVIRON, SEND, 3}) + "LANG" +
             bytes({IAC, SE}) + "$ ");
    seed("data", 2,
         "line one\r\nbare\r" + bytes({0}) + "done" + bytes({IAC, SB, NAWS, IAC, IAC, 1, IAC, SE}));
    return 0;
}
