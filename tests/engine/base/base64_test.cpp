// Base64 against python3's base64 module for valid input (random lengths, with and without
// line breaks), and a table of the lenient decoder's handling of malformed groups.
#include "base/base64.h"

#include "base_test_support.h"
#include "../../shared/hex_text.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

using test_support::hex;

// Feeds one hex-encoded input per line to python3; returns each result, hex-encoded too.
std::vector<std::string> pythonLines(const std::vector<std::string> &inputs, const char *expr)
{
    const auto dir = std::filesystem::temp_directory_path() / ("base64-oracle-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const auto input = dir / "input";
    {
        std::ofstream out(input);
        for (const std::string &s : inputs)
            out << hex(s) << "\n";
    }
    const std::string command = std::string("/usr/bin/python3 -c 'import base64, sys\n"
                                            "for line in open(sys.argv[1]):\n"
                                            "    data = bytes.fromhex(line.strip())\n"
                                            "    print((") +
                                expr + ").hex())' " + input.string();
    std::vector<std::string> lines;
    FILE *p = popen(command.c_str(), "r");
    char buf[4096];
    std::string line;
    while (p && fgets(buf, sizeof buf, p)) {
        line += buf;
        if (!line.empty() && line.back() == '\n') {
            line.pop_back();
            lines.push_back(line);
            line.clear();
        }
    }
    if (p)
        pclose(p);
    std::filesystem::remove_all(dir);
    return lines;
}

std::vector<std::string> randomInputs()
{
    std::mt19937 rng(4648);
    std::vector<std::string> inputs;
    for (size_t len = 1; len < 200; len += 1 + len / 8) {
        std::string s;
        for (size_t i = 0; i < len; i++)
            s += static_cast<char>(rng() & 0xFF);
        inputs.push_back(s);
    }
    return inputs;
}

} // namespace

TEST(Base64, EncodingMatchesPython)
{
    const auto inputs = randomInputs();
    const auto plain = pythonLines(inputs, "base64.b64encode(data)");
    const auto lined = pythonLines(inputs, "base64.encodebytes(data)");
    ASSERT_EQ(plain.size(), inputs.size()) << "python3 oracle did not run";
    ASSERT_EQ(lined.size(), inputs.size());
    for (size_t i = 0; i < inputs.size(); i++) {
        EXPECT_EQ(hex(take(base64_encode_sb(pl(inputs[i]), 0))), plain[i]);
        EXPECT_EQ(hex(take(base64_encode_sb(pl(inputs[i]), 76))), lined[i]);
    }
}

TEST(Base64, DecodingMatchesPython)
{
    const auto inputs = randomInputs();
    std::vector<std::string> encoded;
    for (const std::string &s : inputs)
        encoded.push_back(take(base64_encode_sb(pl(s), 64)));
    const auto decoded = pythonLines(encoded, "base64.b64decode(data)");
    ASSERT_EQ(decoded.size(), inputs.size()) << "python3 oracle did not run";
    for (size_t i = 0; i < inputs.size(); i++) {
        const std::string ours = take(base64_decode_sb(pl(encoded[i])));
        EXPECT_EQ(ours, inputs[i]);
        EXPECT_EQ(hex(ours), decoded[i]);
    }
}

TEST(Base64, LenientDecodingTable)
{
    struct Case {
        const char *in;
        std::string out;
    };
    const Case cases[] = {
        {"QUJD\nRA==", "ABCD"},
        {"QUJD RA==", "ABC"}, // the group holding the space is dropped
        {"QUJD\r\nRA==\r\n", "ABCD"},
        {"QUI", "AB"}, // missing padding reads as '='
        {"QQ", "A"},
        {"Q", ""}, // '=' in the second place
        {"=QUJ", ""},
        {"QU=J", ""}, // '=' in the third place but not the fourth
        {"QU=JQUJD", "ABC"},
        {"QUJ*QUJD", "ABC"},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(take(base64_decode_sb(ptrlen_from_asciz(c.in))), c.out) << c.in;
}

TEST(Base64, AtomsAndLineBreaking)
{
    char atom[4];
    base64_encode_atom(reinterpret_cast<const unsigned char *>("M"), 1, atom);
    EXPECT_EQ(std::string(atom, 4), "TQ==");
    unsigned char out[3];
    EXPECT_EQ(base64_decode_atom("TWFu", out), 3);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(out), 3), "Man");
    EXPECT_EQ(base64_decode_atom("TW==", out), 1);
    EXPECT_EQ(base64_decode_atom("T===", out), 0);

    EXPECT_EQ(take(base64_encode_sb(PTRLEN_LITERAL("abcdef"), 3)), "YWJ\njZG\nVm\n");
    EXPECT_EQ(take(base64_encode_sb(PTRLEN_LITERAL("abc"), 4)), "YWJj\n");
    EXPECT_EQ(take(base64_encode_sb(PTRLEN_LITERAL("abc"), -1)), "YWJj");
}
